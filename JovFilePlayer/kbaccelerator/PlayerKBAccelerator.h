#pragma once
// The player's keyboard shortcuts: the default table (play, jog, jumps,
// marks, stills, full screen, layouts and the IN/OUT keys, shaped by the
// product's multi-track and IN/OUT-key features) over
// "PlayerKBAccelerator.xml" in the product's data folder.

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"

inline constexpr wchar_t kPlayerKBAcceleratorFile[] = L"PlayerKBAccelerator.xml";

JOV_KB_ACCEL_SETTING_LIST PlayerKBAcceleratorDefaults(IJovProductPlayerSetting* product);

// Makes the object and loads the file: the result of loading (S_OK without
// a file); out holds the object whatever the file held.
HRESULT CreatePlayerKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product, IJovLogWriter* log);
