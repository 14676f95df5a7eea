/*
 * Judges a path by its spelling first, which needs no file access, and otherwise by the file
 * system type that statfs reports. A path statfs cannot examine counts as not being on a network.
 */
#include "YolImMovieFile/FolderKinds.h"

#include <sys/statfs.h>

#include "platform/text/Utf.h"

namespace {

constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = static_cast<long>(0xFF534D42);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42);

}  // namespace

bool IsNetworkFolder(const std::wstring& path) {
  if (path.starts_with(L"//") || path.starts_with(L"\\\\")) return true;
  struct statfs info {};
  if (statfs(platform::WideToFileName(path).c_str(), &info) != 0) return false;
  const long type = static_cast<long>(info.f_type);
  return type == kNfsMagic || type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic;
}
