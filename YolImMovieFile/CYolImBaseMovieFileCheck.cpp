// The check thread of the movie importer: the folder walk, the deferred
// confirmation of files seen before, and the decision taken for each file.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "YolImMovieFile/CYolImBaseMovieFile.h"
#include "YolImMovieFile/FolderKinds.h"
#include "YolImMovieFile/MovieCheckSum.h"
#include "common/files/FileAccess.h"
#include "common/importers/ClipCheckSum.h"
#include "common/importers/TrashFolders.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kUpdateIntervalMs = 1000;
constexpr DWORD kRaisedKeyStep = 4096;
// The pause between two confirmations of known files.
constexpr DWORD kRemotePaceMs = 200;
constexpr DWORD kLocalPaceMs = 1;
// The new files of a folder handed to the worker while it still parses an
// earlier one: the check thread reads their heads meanwhile, and the worker
// goes from one file to the next without waiting to be woken. Two, so that
// a check thread slow to be woken (it runs at the lowest priority) still
// finds the worker busy.
constexpr std::size_t kParsesAhead = 2;

std::wstring ProjectPathOf(IYolClipInfo* clip) noexcept {
  const wchar_t* path = clip->GetProjectPath();
  return path ? path : L"";
}

// A file name without its last extension, as a path's stem is.
std::wstring_view StemOf(std::wstring_view name) {
  // Only the last dot counts, so "a.b.mp4" gives "a.b"; a name whose only dot comes first, such as
  // ".mp4", is kept whole.
  const std::size_t dot = name.rfind(L'.');
  return dot == 0 || dot == std::wstring_view::npos ? name : name.substr(0, dot);
}

// The walk's order of the files of one folder: by stem without regard to
// case, then by name. Compared in place, so that a large folder costs no
// copy of its names.
bool WalkedBefore(const std::wstring& a, const std::wstring& b) {
  const std::wstring_view stemA = StemOf(a), stemB = StemOf(b);
  const auto lower = [](wchar_t c) { return std::towlower(static_cast<wint_t>(c)); };
  for (std::size_t i = 0; i < stemA.size() && i < stemB.size(); ++i)
    if (lower(stemA[i]) != lower(stemB[i])) return lower(stemA[i]) < lower(stemB[i]);
  // A stem that begins the other goes first: "clip.mp4" comes before "clip-1.mp4", although '-'
  // sorts before '.' when whole names are compared.
  if (stemA.size() != stemB.size()) return stemA.size() < stemB.size();
  // Names that differ only in case or extension still get a fixed order, and equal names give
  // false, as std::sort requires.
  return a < b;
}

// A symbolic link stands for its target, which the clip is published under.
std::wstring ResolvedPath(const std::wstring& path) {
  const std::string narrow = platform::WideToFileName(path);
  struct stat status {};
  // lstat reports on the link itself, where stat would follow it. Only the last part of the path
  // is tested, so a file reached through a linked folder keeps the path it was found under.
  if (lstat(narrow.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(narrow, error);
  return error ? path : platform::FileNameToWide(target.native());
}

}  // namespace

bool CYolImBaseMovieFile::Stopping() const { return checkThread_.Stopping(); }

void CYolImBaseMovieFile::Notify(ULONG kind, const wchar_t* text) {
  if (callback_) callback_(this, kind, text, context_);
}

void CYolImBaseMovieFile::NotifyUpdateWhenDue() {
  const DWORD now = platform::GetTickCount();
  if (now - lastUpdateTime_.load() <= kUpdateIntervalMs) return;
  Notify(CheckClipInfoNotify_Update, nullptr);
  lastUpdateTime_ = now;
}

void CYolImBaseMovieFile::RebuildPathIndex() {
  CAutoLock held(&listLock_);
  pathIndex_.clear();
  for (ULONG i = 0; i < lists_.PublishedCount(); ++i) {
    // A stop leaves the index half built, which is why the check thread tests for a stop again
    // before it uses it.
    if (Stopping()) return;
    platform::ComPtr<IYolClipInfo> clip;
    if (SUCCEEDED(lists_.GetPublished(i, clip.ReleaseAndGetAddressOf())))
      IndexClipPaths(clip.Get(), CImporterClipLists::KeyOf(clip.Get()));
  }
}

void CYolImBaseMovieFile::FileCheckThread() {
  platform::SetCurrentThreadName(L"MovieFileCheck");
  log_.Info(L"[%s] file check thread start", name_.c_str());
  platform::SetCurrentThreadLowestPriority();
  const auto end = [&] {
    readerThread_.reset();
    log_.Info(L"[%s] file check thread end", name_.c_str());
    checkRunning_ = false;
  };

  RebuildPathIndex();
  if (Stopping()) return end();
  if (GetClipCount() != 0) log_.Debug(L"[%s] file check thread - hash create done", name_.c_str());
  lastUpdateTime_ = platform::GetTickCount();

  for (const platform::ComPtr<IYolWatchFolderSetting>& folder : folders_) {
    const wchar_t* folderPath = folder->GetFolderPath();
    const std::wstring path = folderPath ? folderPath : L"";
    const DWORD pace = IsNetworkFolder(path) ? kRemotePaceMs : kLocalPaceMs;
    PathList deferred;
    VisitedFolders visited;
    (void)ParseFolder(folder.Get(), path, folder->GetSearchSubFolder() != 0, deferred, visited);
    if (Stopping()) return end();
    Notify(CheckClipInfoNotify_Parsing, L"");
    for (const std::wstring& known : deferred) {
      CheckFile(folder.Get(), known, 0);
      if (checkThread_.StopEvent()->Wait(pace) == WAIT_OBJECT_0) return end();
    }
  }
  {
    CAutoLock held(&listLock_);
    lists_.MarkCheckFinished();
  }
  Notify(CheckClipInfoNotify_Update, nullptr);
  Notify(CheckClipInfoNotify_CheckDone, nullptr);
  end();
}

HRESULT CYolImBaseMovieFile::ParseFolder(IYolWatchFolderSetting* folder, const std::wstring& path, bool subFolders,
                                         PathList& deferred, VisitedFolders& visited) {
  log_.Debug(L"[%s] file check thread - ParseFolder %s", name_.c_str(), path.c_str());
  if (Stopping()) return E_FAIL;
  Notify(CheckClipInfoNotify_Parsing, path.c_str());

  FileFacts folderFacts;
  if (PathFacts(path, folderFacts) == 0) visited.emplace(folderFacts.device, folderFacts.inode);
  std::vector<FolderEntryFacts> entries;
  if (ListFolder(path, entries) != 0) {
    // An offline share keeps its clips through the final commit.
    CAutoLock held(&listLock_);
    lists_.KeepUnreadableFolder(path, name_.c_str(), log_);
    return E_FAIL;
  }
  // Names join the folder with the folder's own separator.
  const wchar_t separator =
      path.find(L'/') == std::wstring::npos && path.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
  const std::wstring prefix = path.ends_with(L'/') || path.ends_with(L'\\') ? path : path + separator;
  // Only the names of the files are kept while the sub-folders are walked:
  // each full path is made when its file is checked.
  PathList names;
  std::vector<FolderEntryFacts> subFolderEntries;
  for (FolderEntryFacts& entry : entries) {
    if (!entry.facts.folder)
      names.push_back(std::move(entry.name));
    else if (subFolders)
      subFolderEntries.push_back(std::move(entry));
  }
  entries = {};
  for (const FolderEntryFacts& entry : subFolderEntries) {
    const std::wstring full = prefix + entry.name;
    // A link back up the tree (or to a folder seen before) is entered once.
    if (!IsTrashFolder(platform::PathFromWide(full)) && visited.emplace(entry.facts.device, entry.facts.inode).second)
      // ParseFolder keeps an unreadable folder itself; a stop is seen below.
      (void)ParseFolder(folder, full, subFolders, deferred, visited);
    if (Stopping()) return E_ABORT;
  }
  if (Stopping()) return E_ABORT;
  std::sort(names.begin(), names.end(), WalkedBefore);
  return ParseFileList(folder, prefix, names, deferred);
}

HRESULT CYolImBaseMovieFile::ParseFileList(IYolWatchFolderSetting* folder, const std::wstring& prefix,
                                           const PathList& names, PathList& deferred) {
  HRESULT hr = S_OK;
  std::wstring path;
  for (const std::wstring& name : names) {
    if (Stopping()) {
      hr = E_FAIL;
      break;
    }
    path.assign(prefix).append(name);
    Notify(CheckClipInfoNotify_Parsing, path.c_str());
    bool known = false;
    {
      CAutoLock held(&listLock_);
      known = pathIndex_.contains(clipsum::Crc32OfText(path));
    }
    if (known) {
      deferred.push_back(path);
      continue;
    }
    CheckFile(folder, path, kParsesAhead);
  }
  // Nothing of the folder is still parsed when the walk goes on.
  CollectParses(0);
  return hr;
}

BOOL CYolImBaseMovieFile::TakesFileName(LPCWSTR name) noexcept try {
  if (!name || FAILED(CheckFileName(name))) return FALSE;
  platform::ComPtr<IRovaFileReader3> extensions;
  return extensionReader_ &&
                 SUCCEEDED(
                     extensionReader_->QueryInterface(IID_IRovaFileReader3, extensions.ReleaseAndGetVoidAddress())) &&
                 FAILED(extensions->IsSupportedExtension(name))
             ? FALSE
             : TRUE;
} catch (...) {
  return FALSE;
}

void CYolImBaseMovieFile::CheckFile(IYolWatchFolderSetting* folder, const std::wstring& found,
                                    std::size_t leftRunning) {
  const std::wstring path = ResolvedPath(found);
  // A link may name the file parsed before it or after it: its file is
  // looked up and parsed with no other parse in flight.
  if (path != found) {
    leftRunning = 0;
    CollectParses(0);
  }
  if (Stopping()) return;
  if (!TakesFileName(path.c_str())) {
    log_.Debug(L"[%s] file is not supported file : %s", name_.c_str(), PathForLog(path.c_str()).c_str());
    return;
  }

  MovieCheckSum sum;
  if (FAILED(CalculateMovieCheckSum(name_, idText_, path, log_, sum))) {
    KeepUnreadableClips(path);
    return;
  }
  bool changed = false;
  if (IsRegisteredClip(folder, path, sum.checkSum, sum.fileSize, changed)) {
    log_.Debug(L"[%s] file already registered : %s", name_.c_str(), PathForLog(path.c_str()).c_str());
    return;
  }
  log_.Info(L"[%s] new file found : %s", name_.c_str(), PathForLog(path.c_str()).c_str());
  if (SUCCEEDED(StartParse(folder, path, sum.checkSum, sum.fileSize, changed))) CollectParses(leftRunning);
}

void CYolImBaseMovieFile::KeepUnreadableClips(const std::wstring& path) {
  CAutoLock held(&listLock_);
  auto [first, last] = pathIndex_.equal_range(clipsum::Crc32OfText(path));
  for (auto entry = first; entry != last; ++entry) {
    IYolClipInfo* clip = lists_.FindPublished(entry->second);
    if (!clip) continue;
    bool names = ProjectPathOf(clip) == path;
    for (LONG i = 0; !names && i < clip->GetMovieFileCount(); ++i) {
      const wchar_t* movie = clip->GetMovieFilePath(static_cast<ULONG>(i));
      names = movie && path == movie;
    }
    // Nothing is kept for a clip the check has entered already.
    if (names) (void)lists_.KeepUnreadableClip(entry->second, path, name_.c_str(), log_);
  }
}

// The caller holds the list lock and uses the returned bare pointer only under it. Null means no
// published clip has this project path.
IYolClipInfo* CYolImBaseMovieFile::FindPublishedByPath(const std::wstring& path) const {
  // Through the path index rather than over the whole list: each new file
  // costs a look-up, not a pass over every published clip.
  IYolClipInfo* best = nullptr;
  auto [first, last] = pathIndex_.equal_range(clipsum::Crc32OfText(path));
  for (auto entry = first; entry != last; ++entry) {
    IYolClipInfo* clip = lists_.FindPublished(entry->second);
    // The lowest key, as a walk of the list in key order would find.
    if (clip && ProjectPathOf(clip) == path && (!best || entry->second < CImporterClipLists::KeyOf(best))) best = clip;
  }
  return best;
}

bool CYolImBaseMovieFile::IsRegisteredClip(IYolWatchFolderSetting* folder, const std::wstring& path, DWORD& checkSum,
                                           LONGLONG fileSize, bool& changed) {
  changed = false;
  for (;;) {
    CAutoLock held(&listLock_);
    DWORD key = checkSum;
    IYolClipInfo* clip = lists_.FindPublished(key);
    if (clip && ProjectPathOf(clip) != path) {
      checkSum += kRaisedKeyStep;
      continue;
    }
    if (!clip) {
      clip = FindPublishedByPath(path);
      if (!clip) return false;
      key = CImporterClipLists::KeyOf(clip);
    }
    platform::ComPtr<IYolClipAdditionalInfo> info;
    if (SUCCEEDED(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress())) && info &&
        info->GetClipValid() == 0)
      return false;
    // A key already taken keeps the clip entered first.
    (void)lists_.EnterChecked(key, clip);
    platform::ComPtr<IYolClipInfoSetter> setter;
    if (SUCCEEDED(clip->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress())) &&
        FAILED(setter->AddPreset(folder->GetCatalogName(), folder->GetCatalogGuid())))
      log_.Warn(L"[%s] clip not added to its catalog : %s", name_.c_str(), PathForLog(path.c_str()).c_str());
    const LONGLONG known = clip->GetFileSize();
    if (known == -1) {
      // A record that does not take the size keeps it unknown, and is taken
      // as unchanged again at the next check.
      if (setter) (void)setter->SetFileSize(fileSize);
      return true;
    }
    if (known == fileSize) return true;
    // The changed file replaces the entry found, under its key.
    changed = true;
    checkSum = key;
    return false;
  }
}
