#include "YolFileBrowser/dialogs/PreviousVersionCopy.h"

#include <filesystem>
#include <system_error>

#include "platform/text/Path.h"

namespace fs = std::filesystem;

namespace {

// The longest path the previous versions could have written.
constexpr std::size_t kPathLimit = 1024;

}  // namespace

PreviousVersionCopy::PreviousVersionCopy(IJovLogWriter* log, std::vector<COPY_PATH_PAIR> folders,
                                         std::vector<COPY_PATH_PAIR> files)
    : log_(log), folders_(std::move(folders)), files_(std::move(files)) {}

unsigned PreviousVersionCopy::CountItems() {
  unsigned counter = 0;
  for (const COPY_PATH_PAIR& pair : folders_) Walk(platform::PathFromWide(pair.source), nullptr, counter, nullptr);
  filesInFolders_ = counter;
  return counter + static_cast<unsigned>(files_.size());
}

void PreviousVersionCopy::Copy(const std::function<void(unsigned)>& progress) {
  unsigned done = 0;
  for (const COPY_PATH_PAIR& pair : folders_) {
    const fs::path destination = platform::PathFromWide(pair.destination);
    Walk(platform::PathFromWide(pair.source), &destination, done, &progress);
  }
  for (const COPY_PATH_PAIR& pair : files_) {
    CopyFile(platform::PathFromWide(pair.source), platform::PathFromWide(pair.destination));
    progress(++done);
  }
}

void PreviousVersionCopy::CopyFile(const fs::path& source, const fs::path& destination) {
  std::error_code error;
  if (!fs::copy_file(source, destination, fs::copy_options::none, error) || error)
    log_.Warn(L"file copy failed : %d. src : %s, dst : %s", error ? error.value() : EEXIST,
              platform::WideFromPath(source).c_str(), platform::WideFromPath(destination).c_str());
}

void PreviousVersionCopy::Walk(const fs::path& source, const fs::path* destination, unsigned& counter,
                               const std::function<void(unsigned)>* progress) {
  std::error_code error;
  if (destination) fs::create_directories(*destination, error);
  fs::directory_iterator entry;
  if (source.native().size() >= kPathLimit) {
    error = std::make_error_code(std::errc::filename_too_long);
  } else {
    entry = fs::directory_iterator(source, error);
  }
  if (error) {
    // Only this folder is lost; its neighbours and the rest of the pair go on.
    log_.Warn(L"folder cannot be listed : %d. src : %s", error.value(), platform::WideFromPath(source).c_str());
    return;
  }
  // Stepped by hand: a listing that breaks off ends this folder, not the copy.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const fs::path name = entry->path().filename();
    const fs::path from = source / name;
    std::error_code kind;
    if (entry->is_directory(kind)) {
      const fs::path to = destination ? *destination / name : fs::path();
      Walk(from, destination ? &to : nullptr, counter, progress);
      continue;
    }
    if (destination) {
      CopyFile(from, *destination / name);
      (*progress)(counter + 1);
    }
    ++counter;
  }
}
