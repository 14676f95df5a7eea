#pragma once
// What a writer asks about its destination's volume: the file system's
// name (a clip copy refuses FAT) and the bytes free to this user. The system
// calls are injectable so that tests can stand on a FAT or full volume.

#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

using StatFsFunction = int (*)(const char* path, struct statfs* result);
using StatVfsFunction = int (*)(const char* path, struct statvfs* result);

class VolumeProbe {
 public:
  explicit VolumeProbe(StatFsFunction statFs = &::statfs, StatVfsFunction statVfs = &::statvfs)
      : statFs_(statFs), statVfs_(statVfs) {}

  // The name of the file system holding path, or holding its nearest
  // existing parent when path is not there yet; none when it cannot be told.
  std::optional<std::wstring> FileSystemName(const std::filesystem::path& path) const;
  // Bytes an unprivileged writer may still use there.
  std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& path) const;

 private:
  StatFsFunction statFs_;
  StatVfsFunction statVfs_;
};

// The Windows name of a file system type number of statfs ("FAT32",
// "exFAT", "NTFS"), else the Linux name, else the number in hexadecimal.
std::wstring FileSystemNameOfType(std::uint64_t type);
