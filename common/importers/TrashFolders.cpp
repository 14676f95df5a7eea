/*
 * Recognises a trash folder by its name first, then by comparing it on disk with the user's own
 * trash.
 */
#include "common/importers/TrashFolders.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace {

std::filesystem::path UserTrash() {
  // A variable set to empty text counts as unset.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "Trash";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/Trash";
  return {};
}

}  // namespace

bool IsTrashFolder(const std::filesystem::path& folder) {
  const std::string name = folder.filename().string();
  if (name == ".Trash" || name.starts_with(".Trash-")) return true;
  const std::filesystem::path trash = UserTrash();
  std::error_code error;
  // With an error code, equivalent answers false instead of throwing when a path does not exist.
  return !trash.empty() && std::filesystem::equivalent(folder, trash, error);
}
