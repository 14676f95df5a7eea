/*
 * Joins what udev knows of block and USB devices with the mount table. MountedVolumes collects
 * block devices by node and then lets the mount entries pick from them, so the result has the
 * order of the mounts. UsbStorageDevices first collects the interfaces bound to a storage driver,
 * then goes through the disks and hangs each on its interface. Both work through ForEachDevice,
 * and each call makes a udev context of its own.
 */
#include <libudev.h>

#include <cerrno>
#include <map>

#include "common/files/MountTable.h"
#include "common/files/VolumeProvider.h"

namespace {

// One deleter for the three handle types; the overload called follows from the pointer's type.
struct UdevDeleter {
  void operator()(udev* handle) const { udev_unref(handle); }
  void operator()(udev_enumerate* handle) const { udev_enumerate_unref(handle); }
  void operator()(udev_device* handle) const { udev_device_unref(handle); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// udev answers null for a missing value, and a std::string must not be built from null.
std::string Text(const char* value) { return value ? value : ""; }

std::string Property(udev_device* device, const char* name) {
  return Text(udev_device_get_property_value(device, name));
}

// Calls back with each device of the subsystem; false when udev cannot list them.
template <typename Visit>
[[nodiscard]] bool ForEachDevice(udev* context, const char* subsystem, Visit visit) {
  UdevPtr<udev_enumerate> listing(udev_enumerate_new(context));
  if (!listing || udev_enumerate_add_match_subsystem(listing.get(), subsystem) < 0 ||
      udev_enumerate_scan_devices(listing.get()) < 0)
    return false;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing.get())) {
    UdevPtr<udev_device> device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
    // A device unplugged since the scan can no longer be opened and is passed over.
    if (device) visit(device.get());
  }
  return true;
}

class UdevVolumeProvider final : public VolumeProvider {
 public:
  std::vector<MountedVolume> MountedVolumes() override {
    std::map<std::string, MountedVolume> byNode;
    UdevPtr<udev> context(udev_new());
    if (!context) return {};
    // No volumes when udev cannot list the devices.
    (void)ForEachDevice(context.get(), "block", [&](udev_device* device) {
      const std::string node = Text(udev_device_get_devnode(device));
      if (node.empty()) return;
      // The parent belongs to its child device and is released with it, so it must not go into a
      // UdevPtr.
      udev_device* disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
      // A whole disk has no disk above it and stands for itself.
      if (!disk) disk = device;
      MountedVolume volume;
      volume.deviceNode = node;
      volume.diskNode = Text(udev_device_get_devnode(disk));
      volume.uuid = Property(device, "ID_FS_UUID");
      // The attribute belongs to the disk, not to its partitions, so it is read from disk.
      volume.removable = Text(udev_device_get_sysattr_value(disk, "removable")) == "1";
      volume.usb = Property(device, "ID_BUS") == "usb";
      volume.floppy = Property(device, "ID_DRIVE_FLOPPY") == "1";
      volume.optical = Property(device, "ID_CDROM") == "1";
      byNode.emplace(node, std::move(volume));
    });
    std::vector<MountedVolume> volumes;
    const MountTable mounts = MountTable::Current();
    for (const MountEntry& mount : mounts.Entries()) {
      const auto found = byNode.find(mount.source);
      // Sources that are no block device, such as tmpfs or a network share, drop out here.
      if (found == byNode.end()) continue;
      // Copied, not moved, because the same node may be mounted at several places.
      MountedVolume volume = found->second;
      volume.mountPoint = mount.mountPoint;
      volumes.push_back(std::move(volume));
    }
    return volumes;
  }

  std::vector<UsbStorageDevice> UsbStorageDevices(int& error) override {
    error = 0;
    UdevPtr<udev> context(udev_new());
    if (!context) {
      error = ENOMEM;
      return {};
    }
    std::map<std::string, UsbStorageDevice> byInterface;
    const bool listed = ForEachDevice(context.get(), "usb", [&](udev_device* device) {
      const std::string driver = Text(udev_device_get_driver(device));
      // Drivers bind to a USB interface, not to the whole device, so this picks interfaces; the
      // names and paths are then read from the device above.
      if (driver != "usb-storage" && driver != "uas") return;
      udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
      if (!usbDevice) return;
      UsbStorageDevice storage;
      storage.instanceId = Text(udev_device_get_syspath(usbDevice));
      storage.friendlyName = Property(usbDevice, "ID_VENDOR") + " " + Property(usbDevice, "ID_MODEL");
      storage.location = "usb " + Text(udev_device_get_sysname(usbDevice));
      storage.locationPaths = Property(usbDevice, "ID_PATH");
      // Keyed by the interface's path because the disks below find their way back through that
      // same interface.
      byInterface.emplace(Text(udev_device_get_syspath(device)), std::move(storage));
    });
    if (!listed) {
      // errno is read straight after the failed listing; EIO takes the place of 0, so a failure is
      // never reported as success.
      error = errno != 0 ? errno : EIO;
      return {};
    }
    // No volumes when udev cannot list the devices.
    (void)ForEachDevice(context.get(), "block", [&](udev_device* device) {
      // Partitions are skipped, since diskNodes is compared with a volume's diskNode, which names
      // the disk.
      if (Text(udev_device_get_devtype(device)) != "disk") return;
      udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
      if (!usbInterface) return;
      const auto found = byInterface.find(Text(udev_device_get_syspath(usbInterface)));
      if (found != byInterface.end()) found->second.diskNodes.push_back(Text(udev_device_get_devnode(device)));
    });
    // The devices come out in the order of their interfaces' paths. A device with two storage
    // interfaces gives two entries with the same instanceId.
    std::vector<UsbStorageDevice> devices;
    for (auto& [syspath, device] : byInterface) devices.push_back(std::move(device));
    return devices;
  }
};

}  // namespace

std::unique_ptr<VolumeProvider> CreateUdevVolumeProvider() { return std::make_unique<UdevVolumeProvider>(); }
