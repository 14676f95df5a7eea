// The check thread of the content importer: the folder walk, the later list
// of known packages, and the entry of each parsed package into the check
// result.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "YolImHaldenContent/CClipInfoParser.h"
#include "YolImHaldenContent/CYolImHaldenContent.h"
#include "YolImHaldenContent/ContentCheckSum.h"
#include "YolImHaldenContent/ContentModelWalk.h"
#include "common/files/FileAccess.h"
#include "common/importers/ClipCheckSum.h"
#include "common/importers/TrashFolders.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Thread.h"

namespace {

constexpr const wchar_t* kName = kHaldenContentImporterName;
// The shortest pause between two update notifications while clips are being found.
constexpr DWORD kUpdateIntervalMs = 1000;
// Added to a checksum whose key is already taken by another file. IsRegisteredClip and EnterRecord
// must use the same step, or a clip listed under a raised key would not be found again.
constexpr DWORD kRaisedKeyStep = 4096;
constexpr INT kFeatureLimitReaderFormats = 15;

bool HasContentExtension(const std::filesystem::path& path) {
  std::wstring extension = platform::WideFromPath(path.extension());
  // Lower case makes "A.HDX" count as a content file too.
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension == L".hdx";
}

// S_OK when either record lacks the face.
template <typename Face>
[[nodiscard]] HRESULT CopyUserFace(IYolClipInfo* from, IYolClipInfo* to) {
  auto source = FaceOf<Face>(from);
  auto destination = FaceOf<Face>(to);
  return source && destination ? source->CopyTo(destination.Get()) : S_OK;
}

std::wstring ProjectPathOf(IYolClipInfo* clip) {
  const wchar_t* path = clip->GetProjectPath();
  return path ? path : L"";
}

}  // namespace

BOOL CYolImHaldenContent::TakesFileName(LPCWSTR name) noexcept try {
  return name && HasContentExtension(platform::PathFromWide(name)) ? TRUE : FALSE;
} catch (...) {
  return FALSE;
}

bool CYolImHaldenContent::Stopping() const { return checkThread_.Stopping(); }

void CYolImHaldenContent::Notify(ULONG kind, const wchar_t* text) {
  if (callback_) callback_(this, kind, text, context_);
}

void CYolImHaldenContent::NotifyUpdateWhenDue(HRESULT parsed) {
  // Only S_OK means a new clip was entered; S_FALSE and failures leave the list as it was, so
  // there is nothing to show.
  if (parsed != S_OK) return;
  const DWORD now = platform::GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000400
  // gives 0x500, or 1280 ms, which is due.
  if (now - lastUpdateTime_.load() <= kUpdateIntervalMs) return;
  Notify(CheckClipInfoNotify_Update, nullptr);
  // Read again after the callback, so that time spent inside it does not count towards the next
  // interval.
  lastUpdateTime_ = platform::GetTickCount();
}

void CYolImHaldenContent::FileCheckThread() {
  platform::SetCurrentThreadName(L"HaldenContentCheck");
  platform::SetCurrentThreadLowestPriority();
  {
    CAutoLock held(&listLock_);
    pathIndex_.clear();
    for (ULONG i = 0; i < lists_.PublishedCount(); ++i) {
      platform::ComPtr<IYolClipInfo> clip;
      if (SUCCEEDED(lists_.GetPublished(i, clip.ReleaseAndGetAddressOf())))
        pathIndex_.emplace(clipsum::PathKey(ProjectPathOf(clip.Get())), clip);
    }
  }
  lastUpdateTime_ = platform::GetTickCount();
  for (const platform::ComPtr<IYolWatchFolderSetting>& folder : folders_) {
    LaterList later;
    VisitedFolders visited;
    const wchar_t* path = folder->GetFolderPath();
    (void)ParseFolder(folder.Get(), path ? path : L"", folder->GetSearchSubFolder() != 0, later, visited);
    if (Stopping()) return;
    Notify(CheckClipInfoNotify_Parsing, L"");
    std::stable_sort(later.begin(), later.end(),
                     [](const auto& a, const auto& b) { return a->lastWriteTime > b->lastWriteTime; });
    for (const auto& entry : later) {
      NotifyUpdateWhenDue(ParseClip(folder.Get(), entry->path));
      if (Stopping()) return;
    }
  }
  if (Stopping()) return;
  {
    CAutoLock held(&listLock_);
    lists_.MarkCheckFinished();
  }
  Notify(CheckClipInfoNotify_Update, nullptr);
  Notify(CheckClipInfoNotify_CheckDone, nullptr);
}

HRESULT CYolImHaldenContent::ParseFolder(IYolWatchFolderSetting* folder, const std::wstring& path, bool subFolders,
                                         LaterList& later, VisitedFolders& visited) {
  log_.Debug(L"[%s] file check thread - ParseFolder %s", kName, path.c_str());
  if (Stopping()) return E_FAIL;
  Notify(CheckClipInfoNotify_Parsing, path.c_str());

  FileFacts folderFacts;
  if (PathFacts(path, folderFacts) == 0) visited.emplace(folderFacts.device, folderFacts.inode);
  std::vector<FolderEntryFacts> entries;
  if (ListFolder(path, entries) != 0) {
    // An offline share keeps its clips through the final commit.
    CAutoLock held(&listLock_);
    lists_.KeepUnreadableFolder(path, kName, log_);
    return E_FAIL;
  }
  // Names join the folder with the folder's own separator.
  const wchar_t separator =
      path.find(L'/') == std::wstring::npos && path.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
  const std::wstring prefix = path.ends_with(L'/') || path.ends_with(L'\\') ? path : path + separator;
  for (const FolderEntryFacts& entry : entries) {
    const std::wstring full = prefix + entry.name;
    if (!entry.facts.folder) {
      const INT64 written = INT64{entry.facts.modified.tv_sec} * 1000000000 + INT64{entry.facts.modified.tv_nsec};
      ParseFoundFile(folder, full, written, later);
    } else if (subFolders && !IsTrashFolder(platform::PathFromWide(full))) {
      // A link back up the tree (or to a folder seen before) is entered once.
      if (visited.emplace(entry.facts.device, entry.facts.inode).second)
        // ParseFolder keeps an unreadable folder itself; a stop is seen below.
        (void)ParseFolder(folder, full, subFolders, later, visited);
    }
    if (Stopping()) return E_ABORT;
  }
  return S_OK;
}

void CYolImHaldenContent::ParseFoundFile(IYolWatchFolderSetting* folder, const std::wstring& path, INT64 lastWriteTime,
                                         LaterList& later) {
  Notify(CheckClipInfoNotify_Parsing, path.c_str());
  if (!HasContentExtension(platform::PathFromWide(path))) {
    log_.Debug(L"[%s] ParseFoundFile() - not halden content file - skip %s", kName, path.c_str());
    return;
  }
  bool known = false;
  {
    CAutoLock held(&listLock_);
    // Only the path's key is compared. A new file whose key collides with a known one is merely
    // put off to the later list, where ParseClip treats it like any other.
    known = pathIndex_.contains(clipsum::PathKey(path));
  }
  if (known) {
    later.push_back(std::make_shared<LATER_CHECK_FILE_INFO>(LATER_CHECK_FILE_INFO{path, lastWriteTime}));
    return;
  }
  NotifyUpdateWhenDue(ParseClip(folder, path));
}

HRESULT CYolImHaldenContent::ComputeCheckSum(IYolWatchFolderSetting* folder, const std::wstring& path, LONG version,
                                             IPaxContentParser* parser, DWORD* checkSum) {
  const wchar_t* password = folder->GetUserEncryptionPassword();
  const ContentCheckSumInput input{idText_, path, password ? password : L""};
  // Version 1 is computed through the loaded parser and can be interrupted by the stop event. It
  // has no result code here, so ParseClip also takes a checksum of 0 as a failure.
  if (version == 1) {
    *checkSum = ContentCheckSumV1(input, parser, checkThread_.StopEvent(), log_);
    return S_OK;
  }
  LONGLONG size = 0;
  return ContentCheckSumV2(input, checkSum, &size, log_);
}

// Takes one content file from loading to its entry in the check result. S_OK means a new record
// was entered, S_FALSE that there is none (already known, unreadable or no parser), and E_ABORT
// that the check is stopping.
HRESULT CYolImHaldenContent::ParseClip(IYolWatchFolderSetting* folder, const std::wstring& path) {
  log_.Debug(L"[%s] file check thread - ParseClip %s", kName, path.c_str());
  if (Stopping()) return E_ABORT;
  platform::ComPtr<IPaxContentParser> parser;
  if (!parser_ || FAILED(parser_->CreateDocument(parser.ReleaseAndGetAddressOf()))) return S_FALSE;
  Notify(CheckClipInfoNotify_Parsing, path.c_str());

  // A known package that cannot be read now (being rewritten, an I/O
  // error) stays published with its user data.
  const auto unreadable = [&] {
    KeepUnreadableClips(path);
    return S_FALSE;
  };
  const wchar_t* password = folder->GetUserEncryptionPassword();
  HRESULT hr = E_FAIL;
  // A parser that offers the newer interface gets the folder's password, empty when none is set;
  // others load by path alone.
  if (auto protectedLoad = FaceOf<IPaxContentParser3>(parser.Get()))
    hr = protectedLoad->Load(path.c_str(), password ? password : L"");
  else
    hr = parser->Load(path.c_str());
  if (FAILED(hr)) {
    log_.Warn(L"[%s] content parser read failed %s", kName, path.c_str());
    return unreadable();
  }
  LONG version = 0;
  if (FAILED(parser->GetVersion(&version))) {
    log_.Warn(L"[%s] content parser get version error %s", kName, path.c_str());
    return unreadable();
  }
  log_.Debug(L"[%s] content parser read succeeded file version %d", kName, static_cast<int>(version));

  DWORD checkSum = 0;
  if (FAILED(ComputeCheckSum(folder, path, version, parser.Get(), &checkSum)) || checkSum == 0) {
    // A stop can also end the checksum early, so it is tested before the file is logged and kept
    // as unreadable.
    if (Stopping()) return E_ABORT;
    log_.Warn(L"[%s] checksum error %s", kName, path.c_str());
    return unreadable();
  }
  if (Stopping()) return E_ABORT;
  // The call may raise checkSum past keys held by other files, and the raised value is what the
  // setup below receives.
  if (IsRegisteredClip(folder, path, checkSum)) {
    log_.Debug(L"[%s] file already registered : %s", kName, path.c_str());
    return S_FALSE;
  }

  ContentClipSetup setup;
  const wchar_t* presetName = folder->GetCatalogName();
  const GUID* presetId = folder->GetCatalogGuid();
  setup.presetName = presetName ? presetName : L"";
  setup.presetId = presetId ? *presetId : GUID{};
  setup.owner = folder->GetCatalogInfoManager();
  setup.importerName = kName;
  setup.importerId = kHaldenContentImporterId;
  setup.contentPath = path;
  // The record keeps the parser, because the record date and recorded duration are read from it on
  // demand.
  setup.parser = parser;
  setup.checkSum = static_cast<LONG>(checkSum);
  // Read once per record, so a later change of the setting does not alter records already built.
  setup.useRecordingTotalDuration = settings_->IsUseRecordingTotalDuration();
  setup.stop = checkThread_.StopEvent();
  setup.reader = {readerType_, indexMode_, timeBasedSeek_,
                  product_ && product_->IsFeatureEnabled(kFeatureLimitReaderFormats) != FALSE};
  setup.log = log_;
  log_.Info(L"[%s] new clip found : %s (version %d)", kName, path.c_str(), static_cast<int>(version));
  platform::ComPtr<IYolClipInfo> record;
  // The setup is moved away here and must not be used below.
  hr = CreateContentClipRecord(version, std::move(setup), record.ReleaseAndGetAddressOf());
  if (hr == E_ABORT) return E_ABORT;
  if (FAILED(hr)) return unreadable();
  return EnterRecord(record.Get(), path) ? S_OK : S_FALSE;
}

bool CYolImHaldenContent::EnterRecord(IYolClipInfo* record, const std::wstring& path) {
  CAutoLock held(&listLock_);
  DWORD key = CImporterClipLists::KeyOf(record);
  for (;;) {
    IYolClipInfo* taken = lists_.FindChecked(key);
    if (!taken) break;
    // The same file reached again (through overlapping folders) is kept once.
    if (clipsum::SamePath(ProjectPathOf(taken), path)) return false;
    key += kRaisedKeyStep;
  }
  if (key != CImporterClipLists::KeyOf(record)) {
    // The record answers the key it is listed under, so that removing it
    // later removes this clip and no other.
    platform::ComPtr<IYolClipInfoSetter> setter;
    if (SUCCEEDED(record->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress())))
      setter->SetCheckSum(static_cast<LONG>(key));
  }
  // A key already taken keeps the clip entered first.
  (void)lists_.EnterChecked(key, record);

  const DWORD pathKey = clipsum::PathKey(path);
  auto [first, last] = pathIndex_.equal_range(pathKey);
  for (auto entry = first; entry != last; ++entry) {
    platform::ComPtr<IYolClipInfo> old = entry->second;
    if (old.Get() == record || !clipsum::SamePath(ProjectPathOf(old.Get()), path)) continue;
    log_.Info(L"[%s] clip is already registered, but hdx is updated : %s", kName, path.c_str());
    TakeOverUserData(record, old.Get());
    RemoveClip(old.Get());
    break;
  }
  pathIndex_.emplace(pathKey, platform::ComPtr<IYolClipInfo>(record));
  return true;
}

void CYolImHaldenContent::KeepUnreadableClips(const std::wstring& path) {
  CAutoLock held(&listLock_);
  auto [first, last] = pathIndex_.equal_range(clipsum::PathKey(path));
  for (auto entry = first; entry != last; ++entry) {
    IYolClipInfo* clip = entry->second.Get();
    const DWORD key = CImporterClipLists::KeyOf(clip);
    if (lists_.FindPublished(key) == clip && clipsum::SamePath(ProjectPathOf(clip), path))
      // Nothing is kept for a clip the check has entered already.
      (void)lists_.KeepUnreadableClip(key, path, kName, log_);
  }
}

bool CYolImHaldenContent::IsRegisteredClip(IYolWatchFolderSetting* folder, const std::wstring& path, DWORD& checkSum) {
  for (;;) {
    CAutoLock held(&listLock_);
    IYolClipInfo* published = lists_.FindPublished(checkSum);
    if (!published) return false;
    if (clipsum::SamePath(ProjectPathOf(published), path)) {
      (void)lists_.EnterChecked(checkSum, published);
      platform::ComPtr<IYolClipInfoSetter> setter;
      if (SUCCEEDED(published->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress())) &&
          FAILED(setter->AddPreset(folder->GetCatalogName(), folder->GetCatalogGuid())))
        log_.Warn(L"[%s] clip not added to its catalog : %s", kName, path.c_str());
      return true;
    }
    checkSum += kRaisedKeyStep;
  }
}

void CYolImHaldenContent::TakeOverUserData(IYolClipInfo* record, IYolClipInfo* old) {
  // The user's values, chapters and in/out points of the old clip; the
  // copies keep the new record's own register date when the old has none.
  HRESULT hr = CopyUserFace<IYolClipAdditionalInfo>(old, record);
  if (SUCCEEDED(hr)) hr = CopyUserFace<IYolClipUserMovieChapterInfo>(old, record);
  if (SUCCEEDED(hr)) hr = CopyUserFace<IYolClipUserMovieInOutInfo>(old, record);
  if (SUCCEEDED(hr)) hr = CopyUserFace<IYolClipSceneMovieChapterInfo>(old, record);
  if (auto setter = FaceOf<IYolClipInfoSetter>(record); setter && SUCCEEDED(hr)) hr = setter->SetTitle(old->GetTitle());
  if (auto info = FaceOf<IYolClipAdditionalInfo>(record)) info->SetHideFlag(0);
  if (FAILED(hr))
    log_.Warn(L"[%s] user data of the old clip not taken over %08x : %s", kName, static_cast<unsigned>(hr),
              ProjectPathOf(record).c_str());
}
