/*
 * Probes an output file and its volume, then adjusts the caller's limits to what it finds.
 * CheckDrive tries an existing file first and leaves with that error before any limit is touched.
 * After that the file system's name alone decides: optical names can raise the reserve, FAT names
 * can lower the split size.
 */
#include "ZemMuxer/instance/DriveCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>

#include "ZemMuxer/framework/MuxTrace.h"
#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"

namespace {

constexpr std::uint32_t kFat32Cap = 4096000;
constexpr std::uint32_t kFat16Cap = 2048000;
constexpr std::uint64_t kWriteOnceReserve = 0x8000000;
constexpr std::uint32_t kWriteOnceFlag = 0x100000;

// Only name is converted, so wanted must be written in capitals.
bool SameName(const std::wstring& name, const wchar_t* wanted) {
  std::wstring upper;
  for (const wchar_t c : name) upper += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return upper == wanted;
}

}  // namespace

// Opens without O_CREAT or O_TRUNC, so the contents stay as they are. O_NOFOLLOW makes a path that
// ends in a symbolic link fail.
int ProbeWritable(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) return errno;
  ::close(descriptor);
  return 0;
}

HRESULT CheckDrive(const std::filesystem::path& path, const VolumeProbe& volume, const WriteProbe& writeProbe,
                   std::uint32_t& splitSizeKiB, std::uint64_t& reserve, DriveFacts& facts) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as no existing
  // file and skips the probe.
  if (std::filesystem::is_regular_file(path, error)) {
    if (const int refused = writeProbe(path); refused != 0) return platform::HResultFromErrno(refused);
  }
  // An unknown file system becomes an empty name, which matches none of the cases below and leaves
  // both limits alone.
  const std::wstring name = volume.FileSystemName(path).value_or(L"");
  facts.optical = SameName(name, L"CDFS") || SameName(name, L"UDF");
  const std::uint32_t systemFlags = facts.optical ? kWriteOnceFlag : 0;
  if (facts.optical && reserve < kWriteOnceReserve) reserve = kWriteOnceReserve;
  const std::filesystem::path root = path.parent_path();
  MuxTrace(L"Drive info for %s SystemFlag = %x minimumSize = %I64d\n", platform::WideFromPath(root).c_str(),
           static_cast<int>(systemFlags), static_cast<LONGLONG>(reserve >> 20));
  // The cap is recorded only when it is applied: on FAT32 a size of 5000000 becomes 4096000 in
  // both places, while 1000000 stays and this field remains 0.
  facts.fileSystemCapKiB = 0;
  // No size given (0) would become 4 GiB later, more than FAT holds.
  if (SameName(name, L"FAT32") && (splitSizeKiB == 0 || splitSizeKiB >= kFat32Cap)) {
    splitSizeKiB = facts.fileSystemCapKiB = kFat32Cap;
  } else if (SameName(name, L"FAT16") && (splitSizeKiB == 0 || splitSizeKiB >= kFat16Cap)) {
    splitSizeKiB = facts.fileSystemCapKiB = kFat16Cap;
  }
  if (facts.optical) WriteMuxTrace(L"DriveType is CDROM\n");
  return S_OK;
}
