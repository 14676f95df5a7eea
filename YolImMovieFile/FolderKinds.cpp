#include "YolImMovieFile/FolderKinds.h"

#include <sys/statfs.h>

#include <cstdlib>
#include <system_error>

#include "platform/text/Utf.h"

namespace {

constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = static_cast<long>(0xFF534D42);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42);

std::filesystem::path UserTrash() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "Trash";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/Trash";
  return {};
}

}  // namespace

bool IsNetworkFolder(const std::wstring& path) {
  if (path.starts_with(L"//") || path.starts_with(L"\\\\")) return true;
  struct statfs info {};
  if (statfs(platform::WideToUtf8(path).c_str(), &info) != 0) return false;
  const long type = static_cast<long>(info.f_type);
  return type == kNfsMagic || type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic;
}

bool IsTrashFolder(const std::filesystem::path& folder) {
  const std::string name = folder.filename().string();
  if (name == ".Trash" || name.starts_with(".Trash-")) return true;
  const std::filesystem::path trash = UserTrash();
  std::error_code error;
  return !trash.empty() && std::filesystem::equivalent(folder, trash, error);
}
