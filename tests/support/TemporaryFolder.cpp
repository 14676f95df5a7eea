#include "support/TemporaryFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Folders still alive when the process ends through std::exit (a death
// test's child does, leaving its fixture undestroyed) are removed here. Only
// the process that made a folder removes it: a forked child that exits must
// not take its parent's folders with it.
class LiveFolders {
 public:
  ~LiveFolders() {
    std::lock_guard lock(mutex_);
    if (getpid() != owner_) return;
    std::error_code ignored;
    for (const std::filesystem::path& path : paths_) std::filesystem::remove_all(path, ignored);
  }
  void Add(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(path);
  }
  void Remove(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    paths_.erase(path);
  }

 private:
  std::mutex mutex_;
  const pid_t owner_ = getpid();
  std::set<std::filesystem::path> paths_;
};

LiveFolders& Live() {
  static LiveFolders folders;
  return folders;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  // Characters outside ASCII, so that every test also shows that paths keep
  // them on their way between wide text and the file system; short, since a
  // socket's path holds at most 107 bytes.
  std::string pattern = (std::filesystem::temp_directory_path() / "vyra-test-\u00fc\u5c71-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
  Live().Add(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  Live().Remove(path_);
}
