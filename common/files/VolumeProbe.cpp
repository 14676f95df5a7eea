/*
 * Asks statfs and statvfs, through the function pointers of VolumeProbe, about a destination and
 * turns the answers into a name or a byte count. A failed call becomes an empty optional, not an
 * exception.
 */
#include "common/files/VolumeProbe.h"

#include <linux/magic.h>

#include "platform/text/Format.h"
#include "platform/win/Types.h"

namespace {

// Types linux/magic.h does not name.
constexpr std::uint64_t kExfatMagic = 0x2011BAB0;
constexpr std::uint64_t kNtfs3Magic = 0x7366746E;
constexpr std::uint64_t kNtfsMagic = 0x5346544E;
constexpr std::uint64_t kXfsMagic = 0x58465342;
constexpr std::uint64_t kCifsMagic = 0xFF534D42;
constexpr std::uint64_t kSmb2Magic = 0xFE534D42;
constexpr std::uint64_t kFuseMagic = 0x65735546;

// Climbs until something exists: for "/media/a/new/clip.avi" with no folder "new" it answers
// "/media/a". The root has no relative part, which ends the climb there.
std::filesystem::path NearestExisting(std::filesystem::path path) {
  std::error_code error;
  while (!path.empty() && !std::filesystem::exists(path, error) && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

std::wstring FileSystemNameOfType(std::uint64_t type) {
  switch (type) {
    // vfat and msdos share the number; FAT16 and FAT32 cannot be told apart.
    case MSDOS_SUPER_MAGIC:
      return L"FAT32";
    case kExfatMagic:
      return L"exFAT";
    // Optical discs, by the names Windows gives them.
    case ISOFS_SUPER_MAGIC:
      return L"CDFS";
    case UDF_SUPER_MAGIC:
      return L"UDF";
    case kNtfs3Magic:
    case kNtfsMagic:
      return L"NTFS";
    case EXT4_SUPER_MAGIC:
      return L"ext4";
    case BTRFS_SUPER_MAGIC:
      return L"btrfs";
    case kXfsMagic:
      return L"xfs";
    case TMPFS_MAGIC:
      return L"tmpfs";
    case NFS_SUPER_MAGIC:
      return L"nfs";
    case kCifsMagic:
    case kSmb2Magic:
      return L"cifs";
    case kFuseMagic:
      return L"fuse";
    case OVERLAYFS_SUPER_MAGIC:
      return L"overlay";
    default:
      // An unlisted type still gets a name, so a caller can tell it from a failed call: 0x1234
      // becomes "0x1234".
      return platform::FormatWide(L"0x%I64x", static_cast<LONGLONG>(type));
  }
}

std::optional<std::wstring> VolumeProbe::FileSystemName(const std::filesystem::path& path) const {
  struct statfs result {};
  if (statFs_(NearestExisting(path).c_str(), &result) != 0) return std::nullopt;
  return FileSystemNameOfType(static_cast<std::uint64_t>(result.f_type));
}

std::optional<std::uint64_t> VolumeProbe::AvailableBytes(const std::filesystem::path& path) const {
  struct statvfs result {};
  // The path is taken as it is, without the climb that FileSystemName makes, so a path that does
  // not exist yet has no answer.
  if (statVfs_(path.c_str(), &result) != 0) return std::nullopt;
  // f_bavail counts in units of f_frsize and leaves out blocks reserved for root: 1000 blocks of
  // 4096 bytes are 4096000 bytes. Both are widened first so that the product is formed in 64 bits.
  return static_cast<std::uint64_t>(result.f_bavail) * static_cast<std::uint64_t>(result.f_frsize);
}
