#pragma once
// What the copy-destination dialog asks of the machine's drives: the
// writable removable and optical drives, whether a folder on an optical
// drive can take data now, and the label of a removable volume. Defaults go
// to the drive library and udev; tests hand in drives of their own.

#include <functional>
#include <optional>
#include <string>

#include "JovOpticalDriveUtil.h"

class VolumeProvider;

struct CopyDestinationDrives {
  std::function<HRESULT(IJovLogWriter*, JovRemovableDriveList*)> list = GetWritableRemovableDriveList;
  std::function<HRESULT(IJovLogWriter*, HWND, const wchar_t*, int*, int*)> checkWritable = CheckOpticalDriveWritable;
  // Empty when the volume mounted there cannot be found; a volume without a
  // label gives an empty string.
  std::function<std::optional<std::wstring>(const std::wstring& mountPoint)> volumeLabel;

  CopyDestinationDrives();
};

// The label of the volume mounted at mountPoint, as udev names it.
std::optional<std::wstring> ReadVolumeLabel(VolumeProvider& volumes, const std::wstring& mountPoint);
