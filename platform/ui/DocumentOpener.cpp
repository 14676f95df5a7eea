/*
 * Hands a path to the documents service only when stat finds a directory, or a regular file with
 * no execute bit and no .desktop ending.
 */
#include "platform/ui/DocumentOpener.h"

#include <sys/stat.h>

#include "platform/text/Utf.h"
#include "platform/ui/Services.h"

namespace platform::ui {

bool IsOpenableDocument(const std::wstring& path) {
  if (path.empty()) return false;
  const std::string local = platform::WideToUtf8(path);
  struct stat status {};
  if (::stat(local.c_str(), &status) != 0) return false;
  // Directories pass before the execute-bit test, which their search bits would fail.
  if (S_ISDIR(status.st_mode)) return true;
  if (!S_ISREG(status.st_mode) || (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
  constexpr std::string_view kLauncher = ".desktop";
  return !(local.size() >= kLauncher.size() &&
           local.compare(local.size() - kLauncher.size(), kLauncher.size(), kLauncher) == 0);
}

bool OpenDocument(const std::wstring& path) {
  return IsOpenableDocument(path) && CurrentServices().documents->Open(path);
}

}  // namespace platform::ui
