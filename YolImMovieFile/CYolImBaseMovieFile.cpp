// The importer's contract methods; the check thread is in
// CYolImBaseMovieFileCheck.cpp, the parse of one file in
// CYolImBaseMovieFileParse.cpp and the rename in CYolImBaseMovieFileRename.cpp.

#include "YolImMovieFile/CYolImBaseMovieFile.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <set>

#include "RovaReader.h"
#include "YolImMovieFile/MovieCheckSum.h"
#include "common/importers/ClipCheckSum.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

namespace {

// IsRegisteredClip steps by the same amount past keys held by other paths, so a checksum raised
// here is found again from the file's own checksum.
constexpr DWORD kRaisedKeyStep = 4096;

// A clip without additional info counts as valid, so CommitCheck never replaces it for being
// invalid.
LONG ClipValidOf(IYolClipInfo* clip) {
  platform::ComPtr<IYolClipAdditionalInfo> info;
  if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress())) || !info) return 1;
  return info->GetClipValid();
}

}  // namespace

CYolImBaseMovieFile::CYolImBaseMovieFile(IYolProductBrowserSetting* product, IJovLogWriter* log)
    : log_(log), product_(product) {}

// Inside a destructor the virtual call reaches this class's Term, not an override in a subclass.
CYolImBaseMovieFile::~CYolImBaseMovieFile() { Term(); }

// The description comes from the subclass, which a base constructor could not reach; hence a
// separate Init. The name and id text kept here go into each checksum calculation.
HRESULT CYolImBaseMovieFile::Init() {
  IMPORTER_DESC desc{};
  (void)GetImporterDesc(&desc);  // the importer's own, given a place to go
  name_ = desc.name ? desc.name : L"";
  id_ = desc.id;
  idText_ = clipsum::ImporterIdText(desc.id);
  return CreateRovaFileReader(extensionReader_.ReleaseAndGetAddressOf(), nullptr);
}

// The check thread stops first, since it is the one that starts parses; then the workers are
// waited for, and only then are the lists emptied. The list lock must not be held during the
// waits, because the check thread takes it too.
void CYolImBaseMovieFile::Term() {
  StopCheck();
  ReapParseWorkers(true);
  {
    CAutoLock held(&listLock_);
    lists_.Clear();
    pathIndex_.clear();
  }
  extensionReader_.Reset();
}

HRESULT CYolImBaseMovieFile::QueryInterface(REFIID iid, void** out) noexcept {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

// One CRC may lead to several keys, but each pair of CRC and key is entered once. A
// CClipInfoParser record names the same path as project and movie, and so gets one entry instead
// of two.
void CYolImBaseMovieFile::IndexClipPaths(IYolClipInfo* clip, DWORD key) {
  const auto add = [&](LPCWSTR path) {
    const DWORD crc = clipsum::Crc32OfText(path ? path : L"");
    auto [first, last] = pathIndex_.equal_range(crc);
    if (std::none_of(first, last, [&](const auto& entry) { return entry.second == key; })) pathIndex_.emplace(crc, key);
  };
  add(clip->GetProjectPath());
  const LONG movies = clip->GetMovieFileCount();
  for (LONG i = 0; i < movies; ++i) add(clip->GetMovieFilePath(static_cast<ULONG>(i)));
}

// Works only while the clip still reports the paths it was indexed under. Entries of other clips
// with the same CRC stay.
void CYolImBaseMovieFile::UnindexClipPaths(IYolClipInfo* clip, DWORD key) {
  const auto remove = [&](LPCWSTR path) {
    auto [first, last] = pathIndex_.equal_range(clipsum::Crc32OfText(path ? path : L""));
    for (auto entry = first; entry != last;) entry = entry->second == key ? pathIndex_.erase(entry) : std::next(entry);
  };
  remove(clip->GetProjectPath());
  const LONG movies = clip->GetMovieFileCount();
  for (LONG i = 0; i < movies; ++i) remove(clip->GetMovieFilePath(static_cast<ULONG>(i)));
}

HRESULT CYolImBaseMovieFile::ClearClips() noexcept {
  CAutoLock held(&listLock_);
  lists_.Clear();
  pathIndex_.clear();
  return S_OK;
}

HRESULT CYolImBaseMovieFile::RegisterClips(ULONG count, IYolClipInfo** clips) noexcept {
  return platform::GuardResult([&] {
    CAutoLock held(&listLock_);
    for (ULONG i = 0; clips && i < count; ++i) {
      IYolClipInfo* clip = clips[i];
      if (!clip) continue;
      const DWORD key = CImporterClipLists::KeyOf(clip);
      // The clip already published under a key wins; the newcomer is skipped and its paths are not
      // indexed.
      if (lists_.FindPublished(key)) continue;
      lists_.Register(1, &clip);
      IndexClipPaths(clip, key);
    }
    return S_OK;
  });
}

HRESULT CYolImBaseMovieFile::RemoveClip(IYolClipInfo* clip) noexcept try {
  if (!clip) return E_POINTER;
  CAutoLock held(&listLock_);
  // The paths are read from the clip itself, so this comes before the list lets go of it.
  UnindexClipPaths(clip, CImporterClipLists::KeyOf(clip));
  lists_.Remove(clip);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

ULONG CYolImBaseMovieFile::GetClipCount() noexcept {
  CAutoLock held(&listLock_);
  return lists_.PublishedCount();
}

HRESULT CYolImBaseMovieFile::GetClip(ULONG index, IYolClipInfo** clip) noexcept try {
  CAutoLock held(&listLock_);
  return lists_.GetPublished(index, clip);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CYolImBaseMovieFile::StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept {
  if (checkRunning_) return S_FALSE;
  return platform::GuardResult([&] {
    // The flag may be down while the old thread object still awaits its stop. The callback and
    // context are replaced only after that, as the thread reads them without a lock.
    StopCheck();
    callback_ = callback;
    context_ = context;
    {
      CAutoLock held(&listLock_);
      lists_.BeginCheck();
      // The new thread refills the index from the published clips before it walks any folder.
      pathIndex_.clear();
    }
    // Raised before the start because the thread lowers it when it ends. Raised afterwards, it
    // could stay up behind a quick thread, and each later StartCheck would return S_FALSE.
    checkRunning_ = true;
    const HRESULT hr = checkThread_.Start([this] { FileCheckThread(); });
    if (FAILED(hr)) {
      // Without a thread the browser would wait for a check that never ends.
      checkRunning_ = false;
      log_.Error(L"[%s] check thread could not be started", name_.c_str());
    }
    return hr;
  });
}

HRESULT CYolImBaseMovieFile::StopCheck() noexcept try {
  checkThread_.Stop();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CYolImBaseMovieFile::CommitCheck() noexcept {
  return platform::GuardResult([&] {
    CAutoLock held(&listLock_);
    // A clip published as not valid gives way to the same key found valid.
    lists_.Commit([](IYolClipInfo* published, IYolClipInfo* found) {
      // Validity 0 gives way to 1 or 2; a published 2 does not give way to a found 1.
      return ClipValidOf(published) == 0 && ClipValidOf(found) != 0;
    });
    return S_OK;
  });
}

HRESULT CYolImBaseMovieFile::AddFolder(IYolWatchFolderSetting* folder) noexcept {
  if (!folder) return E_POINTER;
  return platform::GuardResult([&] {
    // The check thread iterates over folders_ without a lock, and growing the vector could move
    // its elements. The check is not resumed here; the caller starts it again.
    StopCheck();
    folders_.emplace_back(folder);
    return S_OK;
  });
}

HRESULT CYolImBaseMovieFile::ClearFolders() noexcept {
  StopCheck();
  folders_.clear();
  return S_OK;
}

HRESULT CYolImBaseMovieFile::SetFileReaderType(INT type) noexcept {
  reader_.readerType = type;
  return S_OK;
}

HRESULT CYolImBaseMovieFile::SetFileReaderUseIndexMode(INT useIndexMode) noexcept {
  reader_.indexMode = useIndexMode;
  return S_OK;
}

HRESULT CYolImBaseMovieFile::SetFileReaderUseTimeBasedSeek(INT useTimeBasedSeek) noexcept {
  reader_.timeBasedSeek = useTimeBasedSeek;
  return S_OK;
}

// TakesFileName asks this before the reader's own extension test. Case is ignored, so "A.IFO" is
// refused, while a name without an extension passes.
HRESULT CYolImBaseMovieFile::CheckFileName(const std::wstring& path) {
  std::wstring extension = platform::WideFromPath(platform::PathFromWide(path).extension());
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension == L".ifo" ? E_FAIL : S_OK;
}

HRESULT CYolImBaseMovieFile::CreateClipInfo(IYolClipInfo** clip, const MovieClipOrigin& origin,
                                            const std::wstring& path, IRovaFileReader* reader, LONG status,
                                            DWORD checkSum) {
  // This record class gives a still image no chapter; a subclass that wants one overrides this
  // method to build CMovieClipInfoParser.
  return CreateMovieClipRecord<CClipInfoParser>(clip, origin, path, reader, status, checkSum);
}

HRESULT CYolImBaseMovieFile::UpdateCheckSum(IYolClipInfo* clip, ULONG count, const LONG* checkSumsInUse) noexcept {
  if (!clip) return E_POINTER;
  if (count > 0 && !checkSumsInUse) return E_POINTER;
  return platform::GuardResult([&] {
    if (clip->GetMovieFileCount() == 0) return S_FALSE;
    // The checksum covers the path the clip reports now, so a copy must have been given its new
    // path beforehand.
    LPCWSTR path = clip->GetMovieFilePath(0);
    MovieCheckSum sum;
    if (FAILED(CalculateMovieCheckSum(name_, idText_, path ? path : L"", log_, sum))) return E_FAIL;
    // The set drops duplicates, which also keeps the bound on the loop below tight. With 100 and
    // 4196 in use, a sum of 100 is raised to 4196 and then to 8292.
    std::set<DWORD> inUse;
    for (ULONG i = 0; i < count; ++i) inUse.insert(static_cast<DWORD>(checkSumsInUse[i]));
    // Every value in use is passed at most once, so this ends.
    for (std::size_t raised = 0; inUse.contains(sum.checkSum) && raised <= inUse.size(); ++raised)
      sum.checkSum += kRaisedKeyStep;
    platform::ComPtr<IYolClipInfoSetter> setter;
    const HRESULT hr = clip->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    return SUCCEEDED(setter->SetCheckSum(static_cast<LONG>(sum.checkSum))) ? S_OK : E_FAIL;
  });
}
