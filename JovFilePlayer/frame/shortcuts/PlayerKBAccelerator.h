#pragma once
// The player's keyboard shortcuts: its default table, shaped by two product
// features (6 adds the all-channel still and the preview layouts, 33 swaps
// the keys of setting and moving IN and OUT points), over
// "PlayerKBAccelerator.xml" in the product's data folder.

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"

inline constexpr wchar_t kPlayerKBAcceleratorFile[] = L"PlayerKBAccelerator.xml";

// The feature switches that change the table.
inline constexpr INT kFeatureAllChannelsAndLayouts = 6;
inline constexpr INT kFeatureSwapInOutKeys = 33;

// The shortcut categories of the player's entries.
inline constexpr INT kKBCategoryTimeline = 1;
inline constexpr INT kKBCategoryEdit = 2;
inline constexpr INT kKBCategoryPreview = 4;

// The defaults in table order, with their key names and command texts.
JOV_KB_ACCEL_SETTING_LIST PlayerKBAcceleratorDefaults(IJovProductPlayerSetting& product);

// Makes the object and loads the file: the result of loading (S_OK whatever
// the file held); out holds the object. E_POINTER without out or product.
[[nodiscard]] HRESULT CreatePlayerKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product,
                                                IJovLogWriter* log);
