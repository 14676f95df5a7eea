/*
 * Finds plug-in files and decides whether one may be loaded. Check opens the path and stores the
 * file's status, CheckPluginFileStatus judges that status, and StillNamedBy later compares the
 * path with it. So Check has to come first, on the same object, which keeps its descriptor open
 * until it is destroyed or checks again.
 */
#include "common/plugins/ImporterPluginFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

bool HasExtension(const std::filesystem::path& path, std::string_view extension) {
  const std::string actual = path.extension().string();
  // This form of std::equal also compares lengths. The extension must include its dot, as
  // path::extension() returns it with one.
  return std::equal(actual.begin(), actual.end(), extension.begin(), extension.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::vector<std::filesystem::path> FindPluginFiles(const std::filesystem::path& folder, std::string_view extension,
                                                   std::error_code& error) {
  std::vector<std::filesystem::path> files;
  error.clear();
  std::filesystem::directory_iterator it(folder, error);
  // A failed increment ends the loop, and the files found so far are still returned along with the
  // error.
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    if (!HasExtension(it->path(), extension)) continue;
    std::error_code typeError;
    // is_directory follows links, so without the second test a link to a folder would be dropped
    // here and never reach Check.
    if (it->is_directory(typeError) && !it->is_symlink(typeError)) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

const wchar_t* PluginFileVerdictText(PluginFileVerdict verdict) {
  switch (verdict) {
    case PluginFileVerdict::Accepted:
      return L"accepted";
    case PluginFileVerdict::CannotOpen:
      return L"cannot be opened";
    case PluginFileVerdict::NotRegularFile:
      return L"not a regular file";
    case PluginFileVerdict::NotOwnedByUserOrRoot:
      return L"owned by another user";
    case PluginFileVerdict::WritableByOthers:
      return L"writable by group or others";
    case PluginFileVerdict::ReplacedWhileLoading:
      return L"replaced while it was loaded";
  }
  // Reached only by a value outside the enumeration.
  return L"refused";
}

PluginFileVerdict CheckPluginFileStatus(const struct stat& status, uid_t user) {
  if (!S_ISREG(status.st_mode)) return PluginFileVerdict::NotRegularFile;
  if (status.st_uid != user && status.st_uid != 0) return PluginFileVerdict::NotOwnedByUserOrRoot;
  // Either write bit is enough to refuse: mode 0664 has the group bit 0020 set and fails, 0755 has
  // neither and passes.
  if (status.st_mode & (S_IWGRP | S_IWOTH)) return PluginFileVerdict::WritableByOthers;
  return PluginFileVerdict::Accepted;
}

ImporterPluginFile::~ImporterPluginFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

PluginFileVerdict ImporterPluginFile::Check(const std::filesystem::path& path) {
  if (descriptor_ >= 0) close(descriptor_);
  // O_PATH opens without reading, so a FIFO or a device is never touched;
  // with O_NOFOLLOW a link is opened as itself and fails the type check.
  descriptor_ = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor_ < 0 || fstat(descriptor_, &status_) != 0) return PluginFileVerdict::CannotOpen;
  return CheckPluginFileStatus(status_, geteuid());
}

// While the descriptor is open the inode cannot be freed and its number reused, so an equal device
// and inode mean the same file. lstat makes a link put at the path count as a different file.
PluginFileVerdict ImporterPluginFile::StillNamedBy(const std::filesystem::path& path) const {
  struct stat now {};
  if (lstat(path.c_str(), &now) != 0 || now.st_dev != status_.st_dev || now.st_ino != status_.st_ino)
    return PluginFileVerdict::ReplacedWhileLoading;
  return PluginFileVerdict::Accepted;
}
