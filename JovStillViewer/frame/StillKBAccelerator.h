#pragma once
// The still viewer's keyboard shortcuts: six defaults (copy twice, previous
// and next still, full screen and leaving it) over "StillKBAccelerator.xml"
// in the product's data folder.

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"

inline constexpr wchar_t kStillKBAcceleratorFile[] = L"StillKBAccelerator.xml";

// The defaults with their key names and texts.
JOV_KB_ACCEL_SETTING_LIST StillKBAcceleratorDefaults();

// Makes the object and loads the file: the result of loading (S_OK without
// a file); out holds the object whatever the file held.
[[nodiscard]] HRESULT CreateStillKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product,
                                               IJovLogWriter* log);
