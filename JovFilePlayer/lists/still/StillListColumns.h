#pragma once
// The still list's column table: thumbnail, file name, time code and date
// always, channel, type and comment with their product features. A column's
// ID is also the marker manager's sort key for it.

#include <vector>

#include "JovFilePlayer/lists/columns/ListColumnSettings.h"
#include "JovProductPlayerSetting.h"

inline constexpr INT kStillColumnThumbnail = 0;
inline constexpr INT kStillColumnFileName = 1;
inline constexpr INT kStillColumnChannel = 2;
inline constexpr INT kStillColumnType = 3;
inline constexpr INT kStillColumnTimeCode = 4;
inline constexpr INT kStillColumnComment = 5;
inline constexpr INT kStillColumnModifiedDate = 6;

// Feature 1: marker types and comments; 6: channels; 49: comments alone.
inline constexpr INT kFeatureMarkerTypes = 1;
inline constexpr INT kFeatureChannels = 6;
inline constexpr INT kFeatureMarkerComments = 49;

inline constexpr INT kStillColumnLeft = 0;
inline constexpr INT kStillColumnRight = 1;

// The default table in its order. A null product has the four plain columns.
std::vector<LIST_COLUMN_INFO> DefaultStillListColumns(IJovProductPlayerSetting* product);
