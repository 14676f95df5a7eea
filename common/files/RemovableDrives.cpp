/*
 * Answers questions about drives by filtering and joining the lists that a VolumeProvider returns.
 * Each call asks the provider afresh and keeps nothing between calls. Mount points and device
 * names are compared as UTF-8 and handed out as wide text.
 */
#include "common/files/RemovableDrives.h"

#include <algorithm>

#include "platform/text/Utf.h"

std::vector<std::wstring> GetRemovableDriveMask(VolumeProvider& volumes) {
  std::vector<std::wstring> drives;
  for (const MountedVolume& volume : volumes.MountedVolumes()) {
    // A mounted optical volume has a medium in the drive.
    const bool carried = volume.optical || ((volume.removable || volume.usb) && !volume.floppy);
    const std::wstring drive = platform::Utf8ToWide(volume.mountPoint);
    // Several volumes can be mounted on one directory; the drive is listed once, at its first
    // place.
    if (carried && std::find(drives.begin(), drives.end(), drive) == drives.end()) drives.push_back(drive);
  }
  return drives;
}

BOOL IsFloppyDrive(VolumeProvider& volumes, const std::wstring& drive) {
  const std::string mountPoint = platform::WideToUtf8(drive);
  for (const MountedVolume& volume : volumes.MountedVolumes())
    if (volume.mountPoint == mountPoint) return volume.floppy ? TRUE : FALSE;
  return FALSE;
}

// Works in two steps: the caller's volume id or device name leads to a disk node, and that node
// leads to the USB device providing it. "/dev/sdb1", for example, is looked up as "/dev/sdb".
int EnumUsbStorageDevices(VolumeProvider& volumes, USB_DRIVE_INFO& info) {
  int error = 0;
  const std::vector<UsbStorageDevice> devices = volumes.UsbStorageDevices(error);
  if (error != 0) return error;
  const std::string deviceName = platform::WideToUtf8(info.deviceName);
  const std::string volumeId = platform::WideToUtf8(info.volumeId);
  std::string disk;
  // Empty ids are left out of the comparison, since an empty volumeId would otherwise match any
  // volume without a UUID.
  for (const MountedVolume& volume : volumes.MountedVolumes())
    if ((!volumeId.empty() && volume.uuid == volumeId) || (!deviceName.empty() && volume.deviceNode == deviceName))
      disk = volume.diskNode;
  if (disk.empty()) return 0;
  for (const UsbStorageDevice& device : devices) {
    if (std::find(device.diskNodes.begin(), device.diskNodes.end(), disk) == device.diskNodes.end()) continue;
    info.deviceInstanceId = platform::Utf8ToWide(device.instanceId);
    info.friendlyName = platform::Utf8ToWide(device.friendlyName);
    info.locationInformation = platform::Utf8ToWide(device.location);
    info.locationPaths = platform::Utf8ToWide(device.locationPaths);
    break;
  }
  return 0;
}
