#pragma once
// What the drive helpers need to know of the machine's block devices and
// USB storage devices. The real provider reads udev and the mount table;
// tests hand in devices of their own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MountedVolume {
  std::string mountPoint;
  // "/dev/sdb1"
  std::string deviceNode;
  // The disk the volume lies on ("/dev/sdb"; the node itself for a whole disk).
  std::string diskNode;
  // The file system's UUID; it names the volume as a volume GUID path would.
  std::string uuid;
  // The disk's "removable" attribute: a medium can be taken out of the drive.
  bool removable = false;
  // The disk sits on the USB bus (ID_BUS=usb).
  bool usb = false;
  bool floppy = false;
  bool optical = false;
};

struct UsbStorageDevice {
  // The USB device's sysfs path.
  std::string instanceId;
  std::string friendlyName;
  // The device's place on the buses, "Port_#0002.Hub_#0001" style: "usb 1-2".
  std::string location;
  // The persistent path of the device (ID_PATH).
  std::string locationPaths;
  // The disks the device provides ("/dev/sdb").
  std::vector<std::string> diskNodes;
};

class VolumeProvider {
 public:
  virtual ~VolumeProvider() = default;
  virtual std::vector<MountedVolume> MountedVolumes() = 0;
  // The devices bound to usb-storage or uas; an errno value when the USB
  // device list cannot be read.
  virtual std::vector<UsbStorageDevice> UsbStorageDevices(int& error) = 0;
};

// The provider over libudev and /proc/self/mountinfo.
std::unique_ptr<VolumeProvider> CreateUdevVolumeProvider();
