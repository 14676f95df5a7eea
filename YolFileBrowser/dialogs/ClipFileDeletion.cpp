/*
 * Collects file paths clip by clip in AddClip, then deletes them together in Run. AddClip resolves
 * each file's folder and checks it against the resolved search folders; Run merges paths shared by
 * several clips, deletes the files and then clears the folders. A clip is known by its index in
 * clips_, which clipKeepsFiles_ follows entry for entry. Clips are held as plain pointers, so the
 * caller must keep them alive while this object uses them.
 */
#include "YolFileBrowser/dialogs/ClipFileDeletion.h"

#include <algorithm>
#include <optional>

#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace fs = std::filesystem;

namespace {

// The folder with links and dot components resolved; none when it is gone.
std::optional<fs::path> Resolved(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::canonical(folder, error);
  if (error) return std::nullopt;
  return resolved;
}

// Compares whole path components, so /a/bc is not inside /a/b although the text begins alike; a
// folder equal to the root counts as inside. Both paths must already be resolved, or a link or
// ".." could hide where they lead.
bool IsInside(const fs::path& folder, const fs::path& root) {
  auto [rootEnd, folderAt] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
  return rootEnd == root.end();
}

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

}  // namespace

ClipFileDeletion::ClipFileDeletion(IJovLogWriter* log) : log_(log) {}

void ClipFileDeletion::AddClip(IYolClipInfo& clip, const std::vector<std::wstring>& searchFolders) {
  const std::size_t index = clips_.size();
  clips_.push_back(&clip);
  clipKeepsFiles_.push_back(false);

  std::vector<fs::path> roots;
  for (const std::wstring& folder : searchFolders) {
    if (folder.empty()) continue;
    if (auto root = Resolved(fs::path(platform::WideToUtf8(folder)))) roots.push_back(*root);
  }

  if (auto copyInfo = platform::QueryAs<IYolClipCopyInfo>(&clip)) {
    const ULONG count = copyInfo->GetCopyPathCount();
    for (ULONG i = 0; i < count; ++i) {
      const wchar_t* text = copyInfo->GetCopyPath(i);
      if (!text || !*text) continue;
      const fs::path file(platform::WideToUtf8(text));
      const fs::path name = file.filename();
      // Only the folder is resolved, not the file itself: a file that is a link keeps its own
      // path, and Run then leaves it as not regular.
      const std::optional<fs::path> folder = file.is_absolute() ? Resolved(file.parent_path()) : std::nullopt;
      if (!folder) {
        // Nothing can be there to delete.
        if (file.is_absolute() && name != "." && name != "..") files_.push_back({file, index});
        continue;
      }
      const auto root =
          std::find_if(roots.begin(), roots.end(), [&](const fs::path& r) { return IsInside(*folder, r); });
      if (root == roots.end() || name.empty() || name == "." || name == "..") {
        log_.Error(L"file delete refused (outside the search folders) : %s", text);
        std::error_code error;
        // Counted only if something is there, as FilesLeft stands for files that still exist.
        if (fs::exists(fs::symlink_status(file, error))) {
          ++filesLeft_;
          Keep(index);
        }
        continue;
      }
      files_.push_back({*folder / name, index});
      // A search folder stays even when another preset's folder holds it.
      if (std::find(roots.begin(), roots.end(), *folder) == roots.end()) folders_.push_back(*folder);
    }
  }
  const wchar_t* title = clip.GetTitle();
  log_.Info(L"delete clip : %s", title ? title : L"");
}

void ClipFileDeletion::Run(const std::function<void(const std::wstring& file, int percent)>& progress) {
  // Equal paths become neighbours, so one pass can merge them; owners[i] lists the clips of
  // unique[i]. If clips 0 and 1 share a file, it is deleted once, and a failure marks both.
  std::stable_sort(files_.begin(), files_.end(),
                   [](const Candidate& a, const Candidate& b) { return a.file < b.file; });
  std::vector<std::vector<std::size_t>> owners;
  std::vector<fs::path> unique;
  for (const Candidate& candidate : files_) {
    if (unique.empty() || unique.back() != candidate.file) {
      unique.push_back(candidate.file);
      owners.emplace_back();
    }
    owners.back().push_back(candidate.clip);
  }

  const std::size_t n = unique.size();
  for (std::size_t i = 0; i < n; ++i) {
    const fs::path& file = unique[i];
    const std::wstring text = Wide(file);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (fs::exists(status)) {
      if (fs::is_regular_file(status) && fs::remove(file, error)) {
        log_.Info(L"file delete succeeded : %s", text.c_str());
      } else {
        log_.Error(L"file delete error : %s", text.c_str());
        ++filesLeft_;
        for (std::size_t clip : owners[i]) Keep(clip);
      }
    }
    // Three files report 33, 66 and 100; a file already gone is reported too. With no files the
    // loop, and so the division by n, does not run.
    progress(text, static_cast<int>((i + 1) * 100 / n));
  }

  // Descending order puts /a/b/c before /a/b, since a parent is a prefix of its child, so a listed
  // parent can be found empty once its child is gone.
  std::sort(folders_.begin(), folders_.end(), std::greater<>());
  folders_.erase(std::unique(folders_.begin(), folders_.end()), folders_.end());
  for (const fs::path& folder : folders_) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error)) && fs::is_empty(folder, error)) fs::remove(folder, error);
  }
}

std::vector<IYolClipInfo*> ClipFileDeletion::ClipsWithFilesLeft() const {
  std::vector<IYolClipInfo*> kept;
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clipKeepsFiles_[i]) kept.push_back(clips_[i]);
  return kept;
}

void ClipFileDeletion::Keep(std::size_t clip) { clipKeepsFiles_[clip] = true; }
