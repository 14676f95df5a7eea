#pragma once
// The checks of the destination folder before any job is prepared: a folder
// must be given, and its file system must hold files larger than 4 GiB.

#include <string>

#include "common/files/VolumeProbe.h"
#include "common/log/JovLog.h"
#include "platform/ui/Handle.h"
#include "platform/win/Types.h"

// S_OK for a usable folder, also when its file system cannot be told (with
// a warning in the log); an empty folder or one on FAT is logged, shown
// over parent and E_FAIL.
[[nodiscard]] HRESULT CheckDestinationFolder(const std::wstring& folder, const VolumeProbe& volume, const CJovLog& log,
                                             HWND parent);
