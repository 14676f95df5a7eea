#pragma once
// The drives a user can carry away: removable media, USB disks and optical
// drives holding a medium. A drive is named by its mount point.

#include <string>
#include <vector>

#include "common/files/VolumeProvider.h"
#include "platform/win/Types.h"

// The caller fills drive, deviceName and volumeId; EnumUsbStorageDevices
// fills the other four when the drive belongs to a USB storage device.
struct USB_DRIVE_INFO {
  std::wstring drive;
  std::wstring deviceName;
  std::wstring deviceInstanceId;
  std::wstring friendlyName;
  std::wstring volumeId;
  std::wstring locationInformation;
  std::wstring locationPaths;
};

// Mount points of removable drives other than floppies, of USB disks other
// than floppies, and of optical drives with a medium, in mount order.
std::vector<std::wstring> GetRemovableDriveMask(VolumeProvider& volumes);
BOOL IsFloppyDrive(VolumeProvider& volumes, const std::wstring& drive);
// 0, or the errno value when the USB device list cannot be read. A drive of
// no USB storage device leaves the four fields as they were.
int EnumUsbStorageDevices(VolumeProvider& volumes, USB_DRIVE_INFO& info);
