#pragma once
// The in/out list's column table: IN, OUT and Duration always, the
// still-image overlay and the ordinal number with their product features.
// A column's ID is also the sort key its header click asks for.

#include <vector>

#include "JovFilePlayer/lists/columns/ListColumnSettings.h"
#include "JovProductPlayerSetting.h"

inline constexpr INT kInOutColumnIn = 0;
inline constexpr INT kInOutColumnOut = 1;
inline constexpr INT kInOutColumnDuration = 2;
inline constexpr INT kInOutColumnOverlay = 3;
inline constexpr INT kInOutColumnOrdinal = 4;

// Feature 11: thumbnail clicks play and the play icon shows; 12: the list
// keeps the user's order (drag ordering, no sorting) and shows ordinals;
// 16: still-image overlays.
inline constexpr INT kFeatureThumbnailPlay = 11;
inline constexpr INT kFeatureKeepListOrder = 12;
inline constexpr INT kFeatureImageOverlay = 16;

// The default table in its order, every present column visible. A null
// product has the three plain columns.
std::vector<LIST_COLUMN_INFO> DefaultInOutListColumns(IJovProductPlayerSetting* product);
