// The importer's contract methods; the check thread is in
// CYolImHaldenContentCheck.cpp.

#include "YolImHaldenContent/CYolImHaldenContent.h"

#include "common/importers/ClipCheckSum.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

constexpr const wchar_t* kName = kHaldenContentImporterName;
constexpr wchar_t kLocalizedName[] = L"Content file importer";
constexpr wchar_t kDescription[] =
    L"The contents recorded by a network encoder or copied from an Sorvand server are loaded as a clip.\n"
    L"If a user-specified password is used to encrypt information, enter the password set on the recording device.";
constexpr wchar_t kSettingsFile[] = L"YolImHaldenContent.xml";

}  // namespace

CYolImHaldenContent::CYolImHaldenContent(IYolProductBrowserSetting* product, IJovLogWriter* log)
    : log_(log), product_(product), idText_(clipsum::ImporterIdText(kHaldenContentImporterId)) {}

CYolImHaldenContent::~CYolImHaldenContent() {
  // The check thread uses the lists, parser, settings and folders without owning them, so it has
  // to end before they are released.
  StopCheck();
  {
    CAutoLock held(&listLock_);
    lists_.Clear();
    pathIndex_.clear();
    parser_.reset();
  }
  settings_.reset();
  folders_.clear();
}

HRESULT CYolImHaldenContent::Init() {
  localizedName_ = kLocalizedName;
  description_ = kDescription;
  std::wstring settingsPath;
  const wchar_t* dataFolder = product_ ? product_->GetDataFolder() : nullptr;
  // Without a data folder the path stays empty, and the settings object is still created because
  // ParseClip reads it unconditionally.
  if (dataFolder && *dataFolder) settingsPath = std::wstring(dataFolder) + L"/Importer/" + kSettingsFile;
  settings_ = std::make_shared<CImSetting>(log_.Get(), settingsPath);
  settings_->Load();
  const HRESULT hr = LoadContentParser();
  // Turns other success codes into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CYolImHaldenContent::LoadContentParser() {
  // Dropped first, so a failed load leaves no parser behind and ParseClip gives up early.
  parser_.reset();
  auto client = std::make_shared<CContentParserClient>();
  if (FAILED(client->Load())) {
    log_.Error(L"contant parser dll load failed");
    return E_FAIL;
  }
  // A trial document shows that the library can really create parsers; it is released on return,
  // and only the client is kept.
  platform::ComPtr<IPaxContentParser> probe;
  const HRESULT hr = client->CreateDocument(probe.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"contant parser create failed");
    return hr;
  }
  parser_ = std::move(client);
  return S_OK;
}

HRESULT CYolImHaldenContent::GetImporterDesc(IMPORTER_DESC* desc) noexcept {
  return platform::WriteOut(desc, {kName, kHaldenContentImporterId, 0, kImporterFlagEncryptionPassword,
                                   localizedName_.c_str(), description_.c_str()});
}

HRESULT CYolImHaldenContent::ClearClips() noexcept {
  CAutoLock held(&listLock_);
  lists_.Clear();
  pathIndex_.clear();
  return S_OK;
}

HRESULT CYolImHaldenContent::RegisterClips(ULONG count, IYolClipInfo** clips) noexcept {
  return platform::GuardResult([&] {
    CAutoLock held(&listLock_);
    for (ULONG i = 0; clips && i < count; ++i) {
      IYolClipInfo* clip = clips[i];
      if (!clip || lists_.FindPublished(CImporterClipLists::KeyOf(clip))) continue;
      lists_.Register(1, &clip);
      const wchar_t* path = clip->GetProjectPath();
      pathIndex_.emplace(clipsum::PathKey(path ? path : L""), platform::ComPtr<IYolClipInfo>(clip));
    }
    return S_OK;
  });
}

// The caller must hold listLock_. At most one entry is erased.
void CYolImHaldenContent::RemoveFromPathIndex(IYolClipInfo* clip) {
  const wchar_t* path = clip->GetProjectPath();
  const std::wstring_view text = path ? path : L"";
  auto [first, last] = pathIndex_.equal_range(clipsum::PathKey(text));
  // The clip's own entry; else one of the same file, so that two paths
  // whose keys collide are told apart.
  auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second.Get() == clip; });
  if (found == last)
    found = std::find_if(first, last, [&](const auto& entry) {
      const wchar_t* other = entry.second->GetProjectPath();
      return clipsum::SamePath(other ? other : L"", text);
    });
  if (found != last) pathIndex_.erase(found);
}

HRESULT CYolImHaldenContent::RemoveClip(IYolClipInfo* clip) noexcept try {
  if (!clip) return E_POINTER;
  CAutoLock held(&listLock_);
  RemoveFromPathIndex(clip);
  lists_.Remove(clip);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

ULONG CYolImHaldenContent::GetClipCount() noexcept {
  CAutoLock held(&listLock_);
  return lists_.PublishedCount();
}

HRESULT CYolImHaldenContent::GetClip(ULONG index, IYolClipInfo** clip) noexcept try {
  CAutoLock held(&listLock_);
  return lists_.GetPublished(index, clip);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CYolImHaldenContent::StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept {
  return platform::GuardResult([&] {
    StopCheck();
    callback_ = callback;
    context_ = context;
    {
      CAutoLock held(&listLock_);
      lists_.BeginCheck();
      pathIndex_.clear();
    }
    const HRESULT hr = checkThread_.Start([this] { FileCheckThread(); });
    // Without a thread the browser would wait for a check that never ends.
    if (FAILED(hr)) log_.Error(L"[%s] check thread could not be started", kName);
    return hr;
  });
}

HRESULT CYolImHaldenContent::StopCheck() noexcept try {
  checkThread_.Stop();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CYolImHaldenContent::CommitCheck() noexcept {
  return platform::GuardResult([&] {
    CAutoLock held(&listLock_);
    lists_.Commit();
    return S_OK;
  });
}

HRESULT CYolImHaldenContent::AddFolder(IYolWatchFolderSetting* folder) noexcept {
  if (!folder) return E_POINTER;
  return platform::GuardResult([&] {
    StopCheck();
    folders_.emplace_back(folder);
    return S_OK;
  });
}

HRESULT CYolImHaldenContent::ClearFolders() noexcept {
  StopCheck();
  folders_.clear();
  return S_OK;
}

HRESULT CYolImHaldenContent::SetFileReaderType(INT type) noexcept {
  readerType_ = type;
  return S_OK;
}

HRESULT CYolImHaldenContent::SetFileReaderUseIndexMode(INT useIndexMode) noexcept {
  indexMode_ = useIndexMode;
  return S_OK;
}

HRESULT CYolImHaldenContent::SetFileReaderUseTimeBasedSeek(INT useTimeBasedSeek) noexcept {
  timeBasedSeek_ = useTimeBasedSeek;
  return S_OK;
}

HRESULT CYolImHaldenContent::CreatePage(INT, QWidget**) noexcept { return E_INVALIDARG; }

INT CYolImHaldenContent::DestroyPage(QWidget*) noexcept { return 1; }
