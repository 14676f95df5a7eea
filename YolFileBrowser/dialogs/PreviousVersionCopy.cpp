/*
 * Copies folder trees and single files pair by pair, and counts them beforehand with the same
 * recursion. Walk serves both passes: without a destination it only counts, with one it makes
 * folders, copies files and reports progress. The counter goes through the recursion by reference,
 * so the numbering runs on across the folder pairs and then the file pairs. A failed listing or
 * copy is logged and passed over, so the rest still gets its turn.
 */
#include "YolFileBrowser/dialogs/PreviousVersionCopy.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "common/files/FileAccess.h"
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
  // Stored before the file pairs are added: 7 files in the folders and 2 file pairs give 7 here
  // and 9 as the result.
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
  // Either side may be on a share that is not mounted.
  if (const int error = CopyNewFile(platform::WideFromPath(source), platform::WideFromPath(destination)))
    log_.Warn(L"file copy failed : %d. src : %s, dst : %s", error, platform::WideFromPath(source).c_str(),
              platform::WideFromPath(destination).c_str());
}

// destination and progress go together: both set to copy, both null to count, since progress is
// dereferenced wherever a destination is given.
void PreviousVersionCopy::Walk(const fs::path& source, const fs::path* destination, unsigned& counter,
                               const std::function<void(unsigned)>* progress) {
  // Made before the listing, so an empty source folder gets its counterpart too.
  if (destination) MakeFolders(platform::WideFromPath(*destination));
  std::vector<FolderEntryFacts> entries;
  // A path of 1024 or more native characters is refused before the disk is asked, which also ends
  // a descent whose paths keep growing.
  const int error =
      source.native().size() >= kPathLimit ? ENAMETOOLONG : ListFolder(platform::WideFromPath(source), entries);
  if (error != 0) {
    // Only this folder is lost; its neighbours and the rest of the pair go on.
    log_.Warn(L"folder cannot be listed : %d. src : %s", error, platform::WideFromPath(source).c_str());
    return;
  }
  for (const FolderEntryFacts& entry : entries) {
    const fs::path name = platform::PathFromWide(entry.name);
    const fs::path from = source / name;
    if (entry.facts.folder) {
      const fs::path to = destination ? *destination / name : fs::path();
      Walk(from, destination ? &to : nullptr, counter, progress);
      continue;
    }
    if (destination) {
      CopyFile(from, *destination / name);
      (*progress)(counter + 1);
    }
    // A failed copy counts as well, so the last number reported matches CountItems as long as the
    // source folders have not changed in between.
    ++counter;
  }
}
