// The texts the frame's status pane asks of the content window: the
// missing search folders, the background work and the free disk space.

#include <sys/statvfs.h>

#include <initializer_list>

#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndStatusText.h"
#include "YolFileBrowser/contentwnd/ContentWndStrings.h"
#include "YolFileBrowser/importers/CImporterNotifyManager.h"
#include "common/files/NetworkPaths.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// Fills the "%s" places of the text from left to right, one value each. The search resumes behind
// the inserted value, so a "%s" inside a file name or title is not taken for a placeholder: "%s by
// %s" with "a%s" and "b" gives "a%s by b". Values without a place are dropped, and places without
// a value stay in the text.
std::wstring WithArguments(UINT id, std::initializer_list<std::wstring> values) {
  std::wstring text = ContentWndString(id);
  std::size_t from = 0;
  for (const std::wstring& value : values) {
    const auto at = text.find(L"%s", from);
    if (at == std::wstring::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

}  // namespace

// The shifts cut off the fraction, so 1,536 MB reads "1 GB" and 1,023 MB still reads in MB. The
// cast to unsigned follows the shift because the format takes a 32-bit number.
std::wstring FreeSpaceText(ULONGLONG bytes) {
  const std::wstring label = ContentWndString(kStringFreeSpace);
  if (bytes >= (1ULL << 30))
    return platform::FormatWide(L"%s : %u GB", label.c_str(), static_cast<unsigned>(bytes >> 30));
  if (bytes >= (1ULL << 20))
    return platform::FormatWide(L"%s : %u MB", label.c_str(), static_cast<unsigned>(bytes >> 20));
  if (bytes < 1024) return platform::FormatWide(L"%s : %u byte", label.c_str(), static_cast<unsigned>(bytes));
  return platform::FormatWide(L"%s : %u KB", label.c_str(), static_cast<unsigned>(bytes >> 10));
}

// An empty result means there is nothing to warn about. One UNC path among the missing folders is
// enough to append the network hint.
std::wstring SearchFolderWarningText(const std::vector<std::wstring>& missing, INT folderCount) {
  if (folderCount == 0 || missing.empty()) return {};
  std::wstring text = ContentWndString(folderCount == 1 ? kStringSearchFolderMissing : kStringPresetWithoutFolder);
  if (std::ranges::any_of(missing, [](const std::wstring& path) { return IsUncPath(path); }))
    text += ContentWndString(kStringCheckNetwork);
  return text;
}

// An empty title stands for no running analysis; GetBackgroundTaskText then goes on to the
// thumbnail text.
std::wstring AnalysingClipText(const std::wstring& title, const std::wstring& plugin) {
  return title.empty() ? std::wstring() : WithArguments(kStringAnalyzingClipWith, {title, plugin});
}

std::wstring CContentWnd::GetSearchFolderWarningText() const {
  return doc_ ? SearchFolderWarningText(doc_->GetMissingFolders(), doc_->GetSearchFolderCount()) : std::wstring();
}

// The first task found wins: a file being parsed, then a plug-in analysis, then thumbnail
// creation. Empty text means none of them is running.
std::wstring CContentWnd::GetBackgroundTaskText() const {
  if (!notifyManager_) return {};
  const std::wstring parsing = notifyManager_->GetParsingFileName();
  if (!parsing.empty()) return WithArguments(kStringAnalyzingClip, {parsing});
  if (currentView_) {
    const RunningAnalysis analysed = currentView_->AnalysedClip();
    if (std::wstring text = AnalysingClipText(analysed.title, analysed.plugin); !text.empty()) return text;
  }
  // The clip whose thumbnail the current view is making, until it reaches 100 %.
  if (!currentView_ || !doc_ || currentView_->progressPercent >= 100) return {};
  const INT index = currentView_->progressIndex;
  // The index comes from the view and the list from the document, so the range and the entry are
  // checked before the clip is used.
  if (index < 0 || static_cast<std::size_t>(index) >= doc_->clips->size() || !(*doc_->clips)[index]) return {};
  const LPCWSTR title = (*doc_->clips)[index]->GetTitle();
  return WithArguments(kStringCreatingThumbnail, {title ? title : L""});
}

HRESULT CContentWnd::UpdateDiskFreeSpaceText() {
  log_.Debug(L"UpdateDiskFreeSpaceText()");
  // Cleared first, so every early return below leaves no figure of the previously selected preset
  // behind.
  freeSpaceText_.clear();
  if (!selected_) return S_FALSE;
  platform::ComPtr<IYolWatchFolderSetting> folder;
  if (FAILED(selected_->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) || !folder ||
      !folder->GetFolderPath() || !*folder->GetFolderPath())
    return S_OK;
  struct statvfs facts {};
  if (statvfs(platform::WideToUtf8(folder->GetFolderPath()).c_str(), &facts) != 0) return S_OK;
  // f_bavail counts the blocks an unprivileged user may still take, in units of f_frsize. It is
  // widened before the multiplication: 262,144 blocks of 4,096 bytes make 2^30 bytes, shown as 1
  // GB.
  freeSpaceText_ = FreeSpaceText(static_cast<ULONGLONG>(facts.f_bavail) * facts.f_frsize);
  return S_OK;
}

int CContentWnd::GetClipCount() const { return doc_ ? static_cast<int>(doc_->clips->size()) : 0; }

std::vector<LONGLONG> CContentWnd::GetSelectedClipSizes() const {
  std::vector<LONGLONG> sizes;
  if (!doc_) return sizes;
  for (const auto& clip : doc_->GetSelectedClips()) sizes.push_back(clip->GetFileSize());
  return sizes;
}
