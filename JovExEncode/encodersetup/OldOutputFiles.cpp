/*
 * Renames files that bear the output path or one of its numbered variants to random names in the
 * same folder, then deletes or restores them. MoveAside has to run before the job writes its
 * output, since it takes whatever bears those names at that moment. It records each successful
 * rename in moved_, which Settle walks and empties.
 */
#include "JovExEncode/encodersetup/OldOutputFiles.h"

#include <random>
#include <unordered_set>

#include "common/engines/OutputFileNaming.h"
#include "common/files/FileAccess.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Format.h"

namespace {

constexpr INT kLastFileNumber = 9999;

std::wstring AsideName(const std::wstring& path) {
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path counts as
  // the name.
  const std::size_t nameStart = path.find_last_of(L'/') + 1;
  std::random_device random;
  // The name is cut at 200 characters: "out/a.mp4" becomes "out/.a.mp4.old-" and eight hex digits.
  return platform::FormatWide(L"%s.%s.old-%08x", path.substr(0, nameStart).c_str(), path.substr(nameStart, 200).c_str(),
                              random());
}

}  // namespace

void OldOutputFiles::MoveAside(const std::wstring& path, INT overwrite, const CTeskLog& log) {
  if (!overwrite || path.empty()) return;
  const std::size_t nameStart = path.find_last_of(L'/') + 1;
  const std::wstring folder = nameStart == 0 ? std::wstring(L".") : path.substr(0, nameStart);
  std::vector<FolderEntryFacts> entries;
  if (ListFolder(folder, entries) != 0) return;
  std::unordered_set<std::wstring> files;
  // The keys repeat the folder prefix exactly as path spells it, so they match the names built
  // below.
  for (const FolderEntryFacts& entry : entries)
    if (!entry.facts.folder) files.insert(path.substr(0, nameStart) + entry.name);
  if (files.empty()) return;
  for (INT number = 0; number <= kLastFileNumber; ++number) {
    std::wstring name = number == 0 ? path : NumberedOutputFilePath(path, number);
    // A gap in the numbering doesn't end the search.
    if (!files.contains(name)) continue;
    std::wstring aside = AsideName(name);
    if (const int error = RenameFile(name, aside, false); error != 0) {
      log.Error(L"old output file couldn't be moved aside. err : %d, %s", error, PathForLog(name.c_str()).c_str());
      continue;
    }
    moved_.push_back({std::move(name), std::move(aside)});
  }
}

void OldOutputFiles::Settle(bool jobSucceeded, const CTeskLog& log) {
  for (const Moved& moved : moved_) {
    // When a successful job left this name unused, control falls to the restore below.
    if (jobSucceeded && NameTaken(moved.path)) {
      if (const int error = RemoveFile(moved.aside); error != 0)
        log.Error(L"replaced output file couldn't be deleted. err : %d, %s", error,
                  PathForLog(moved.aside.c_str()).c_str());
    } else if (const int error = RenameFile(moved.aside, moved.path, true); error != 0) {
      log.Error(L"old output file couldn't be put back. err : %d, %s", error, PathForLog(moved.path.c_str()).c_str());
    }
  }
  moved_.clear();
}
