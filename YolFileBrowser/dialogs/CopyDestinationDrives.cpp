/*
 * Finds a volume's label by matching the mount point to a device node and asking udev about that
 * device. The default volumeLabel makes a volume provider for each call and passes it to
 * ReadVolumeLabel.
 */
#include "YolFileBrowser/dialogs/CopyDestinationDrives.h"

#include <libudev.h>
#include <sys/stat.h>

#include <memory>

#include "common/files/VolumeProvider.h"
#include "platform/text/Utf.h"

namespace {

// "/media/x/" becomes "/media/x", while the root "/" stays as it is.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<std::wstring> LabelOfDevice(const std::string& deviceNode) {
  struct stat node {};
  if (::stat(deviceNode.c_str(), &node) != 0 || !S_ISBLK(node.st_mode)) return std::nullopt;
  // Declared before the device, so that it is released after it.
  const std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
  if (!context) return std::nullopt;
  const std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
      udev_device_new_from_devnum(context.get(), 'b', node.st_rdev), udev_device_unref);
  if (!device) return std::nullopt;
  const char* label = udev_device_get_property_value(device.get(), "ID_FS_LABEL");
  // A known device without a label gives an empty string, which callers can tell from the nullopt
  // of a failed lookup.
  return platform::Utf8ToWide(label ? label : "");
}

}  // namespace

CopyDestinationDrives::CopyDestinationDrives()
    : volumeLabel([](const std::wstring& mountPoint) {
        const auto volumes = CreateUdevVolumeProvider();
        return ReadVolumeLabel(*volumes, mountPoint);
      }) {}

std::optional<std::wstring> ReadVolumeLabel(VolumeProvider& volumes, const std::wstring& mountPoint) {
  const std::string wanted = WithoutTrailingSlash(platform::WideToUtf8(mountPoint));
  for (const MountedVolume& volume : volumes.MountedVolumes())
    if (WithoutTrailingSlash(volume.mountPoint) == wanted) return LabelOfDevice(volume.deviceNode);
  return std::nullopt;
}
