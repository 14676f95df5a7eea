#pragma once
// The drive library: where exported or copied material can be written
// outside the fixed disks. Each export enumerates the drives anew, does its
// work and frees everything; UI thread only (message boxes and the waiting
// window are modal to it). A drive is named by its mount point.

#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/Export.h"
#include "platform/com/Result.h"
#include "platform/ui/Handle.h"

struct JOV_REMOVABLE_DRIVE_INFO {
  std::wstring drive;
  // The optical recorder's product identification; empty for other drives.
  std::wstring productId;
};

using JovRemovableDriveList = std::vector<std::shared_ptr<JOV_REMOVABLE_DRIVE_INFO>>;

// Clears the list and fills it: removable and USB drives first, in mount
// order, then the optical recorders that can write. S_OK.
PLATFORM_EXPORT HRESULT GetWritableRemovableDriveList(IJovLogWriter* logger, JovRemovableDriveList* list);
// isOptical 1 when the folder lies on a writable optical recorder; then the
// medium is checked (erased or formatted after asking the user) and
// writable is 1 with S_OK when it can take data, else 0 with E_FAIL. Any
// other folder: isOptical 0, writable 1, S_OK.
PLATFORM_EXPORT HRESULT CheckOpticalDriveWritable(IJovLogWriter* logger, HWND parent, const wchar_t* folder,
                                                  int* isOptical, int* writable);
// Ejects the medium of the optical recorder the path lies on; E_FAIL for a
// path on no recorder or a failed eject.
PLATFORM_EXPORT HRESULT EjectOpticalMedia(IJovLogWriter* logger, HWND parent, const wchar_t* path);
