/*
 * Checks which mounted volumes count as drives a user can carry away, and how a drive's record is
 * filled from its USB device. Most tests run on FakeVolumes, set up by Machine with seven mounts
 * and two USB devices that are tied by a common disk node, such as /dev/sdc. The last test reads
 * the real udev provider and checks only what holds on any machine.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "common/files/RemovableDrives.h"

namespace {

// Both getters answer from the public fields at the time of the call, so a test can change the
// machine between two calls, as the error case does with usbError.
class FakeVolumes final : public VolumeProvider {
 public:
  std::vector<MountedVolume> volumes;
  std::vector<UsbStorageDevice> usb;
  int usbError = 0;

  std::vector<MountedVolume> MountedVolumes() override { return volumes; }
  std::vector<UsbStorageDevice> UsbStorageDevices(int& error) override {
    error = usbError;
    return usbError ? std::vector<UsbStorageDevice>{} : usb;
  }
};

MountedVolume Volume(const char* mountPoint, const char* node, const char* disk, bool removable, bool usb,
                     bool floppy = false, bool optical = false) {
  MountedVolume volume;
  volume.mountPoint = mountPoint;
  volume.deviceNode = node;
  volume.diskNode = disk;
  // Skips the five characters of "/dev/": /dev/sdc1 gives uuid-sdc1. A shorter node would read
  // past its end.
  volume.uuid = std::string("uuid-") + (node + 5);
  volume.removable = removable;
  volume.usb = usb;
  volume.floppy = floppy;
  volume.optical = optical;
  return volume;
}

FakeVolumes Machine() {
  FakeVolumes machine;
  machine.volumes = {
      Volume("/", "/dev/nvme0n1p2", "/dev/nvme0n1", false, false),
      Volume("/media/stick", "/dev/sdb1", "/dev/sdb", true, true),
      Volume("/media/usbdisk", "/dev/sdc1", "/dev/sdc", false, true),
      Volume("/media/floppy", "/dev/sdd", "/dev/sdd", true, true, true),
      Volume("/media/cdrom", "/dev/sr0", "/dev/sr0", true, false, false, true),
      Volume("/media/card", "/dev/mmcblk0p1", "/dev/mmcblk0", true, false),
      Volume("/data", "/dev/sda1", "/dev/sda", false, false),
  };
  machine.usb = {
      {"/sys/devices/pci0000:00/usb1/1-2",
       "Kingston DataTraveler",
       "usb 1-2",
       "pci-0000:00:14.0-usb-0:2:1.0",
       {"/dev/sdb"}},
      {"/sys/devices/pci0000:00/usb2/2-1", "WD Elements", "usb 2-1", "pci-0000:00:14.0-usb-0:1:1.0", {"/dev/sdc"}},
  };
  return machine;
}

}  // namespace

TEST(RemovableDrives, ListsDrivesAUserCanCarryAwayInMountOrder) {
  FakeVolumes machine = Machine();
  // The USB disk is not flagged removable and counts through its USB flag; the floppy has both
  // flags and is still left out.
  EXPECT_EQ(GetRemovableDriveMask(machine),
            (std::vector<std::wstring>{L"/media/stick", L"/media/usbdisk", L"/media/cdrom", L"/media/card"}));
  EXPECT_EQ(IsFloppyDrive(machine, L"/media/floppy"), TRUE);
  EXPECT_EQ(IsFloppyDrive(machine, L"/media/stick"), FALSE);
  EXPECT_EQ(IsFloppyDrive(machine, L"/nowhere"), FALSE);
}

TEST(RemovableDrives, UsbWalkFillsTheRecordOfAUsbStorageDrive) {
  FakeVolumes machine = Machine();
  USB_DRIVE_INFO disk{L"/media/usbdisk", L"/dev/sdc1", L"", L"", L"uuid-sdc1", L"", L""};
  EXPECT_EQ(EnumUsbStorageDevices(machine, disk), 0);
  EXPECT_EQ(disk.deviceInstanceId, L"/sys/devices/pci0000:00/usb2/2-1");
  EXPECT_EQ(disk.friendlyName, L"WD Elements");
  EXPECT_EQ(disk.locationInformation, L"usb 2-1");
  EXPECT_EQ(disk.locationPaths, L"pci-0000:00:14.0-usb-0:1:1.0");

  // The last field starts as "before" so that a walk which clears the whole record shows. Finding
  // no device is still answered with 0.
  USB_DRIVE_INFO card{L"/media/card", L"/dev/mmcblk0p1", L"", L"", L"uuid-mmcblk0p1", L"", L"before"};
  EXPECT_EQ(EnumUsbStorageDevices(machine, card), 0);
  EXPECT_EQ(card.locationInformation, L"") << "the caller tests this field for emptiness";
  EXPECT_EQ(card.locationPaths, L"before") << "a drive of no USB device keeps its fields";

  machine.usbError = EACCES;
  USB_DRIVE_INFO stick{L"/media/stick", L"/dev/sdb1", L"", L"", L"uuid-sdb1", L"", L""};
  EXPECT_EQ(EnumUsbStorageDevices(machine, stick), EACCES);
  EXPECT_EQ(stick.deviceInstanceId, L"");
}

TEST(RemovableDrives, TheUdevProviderReadsThisMachine) {
  // Whatever devices this machine has, the real provider lists only mounted
  // volumes and names every USB storage device by its sysfs path.
  const auto provider = CreateUdevVolumeProvider();
  for (const MountedVolume& volume : provider->MountedVolumes()) {
    EXPECT_FALSE(volume.mountPoint.empty());
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(volume.deviceNode.rfind("/dev/", 0), 0u) << volume.deviceNode;
  }
  // Starts at -1, so the check for 0 proves that the provider wrote it.
  int error = -1;
  for (const UsbStorageDevice& device : provider->UsbStorageDevices(error))
    EXPECT_EQ(device.instanceId.rfind("/sys/", 0), 0u) << device.instanceId;
  EXPECT_EQ(error, 0);
}
