#include "YolFileBrowser/player/CSovBrwApi.h"

#include <sys/stat.h>

#include <string>

#include "JovProductPlayerSetting.h"
#include "YolCatalogInfoManager.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipCacheControl.h"
#include "YolFileBrowser/player/PlayerStrings.h"
#include "YolFileBrowser/player/PrivateFolder.h"
#include "YolFileBrowser/player/Sorvand5ClientInOut.h"
#include "YolFileBrowser/player/Sorvand5ClientUserMarker.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace {

constexpr INT kFeatureClipComment = 48;
constexpr INT kFeatureFirstRole = 27;
// Counted in characters, not bytes: it sizes the buffer and is passed on as its length.
constexpr ULONG kStillFolderLength = 1024;

bool IsFolder(const std::string& path) {
  // stat follows links, so a link to a folder counts as one.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

HRESULT CSovBrwApi::Init(IServerApi** api, std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                         IYolProductBrowserSetting* product, IYolClipInfo* clip) {
  // Uses a logger of its own because the object does not exist yet.
  CJovLog(log).Info(L"CSovBrwApi::Init()");
  return platform::CreateComObject<CSovBrwApi>(api, platform::NoInit{}, std::move(settings), log, product, clip);
}

CSovBrwApi::CSovBrwApi(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                       IYolProductBrowserSetting* product, IYolClipInfo* clip)
    : settings_(std::move(settings)), log_(log), product_(product), clip_(clip) {}

CSovBrwApi::~CSovBrwApi() = default;

HRESULT CSovBrwApi::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == platform::IidOf<IServerApiClipComment>() && !IsPlayerFeatureEnabled(kFeatureClipComment))
    return E_NOINTERFACE;
  return ComObject::QueryInterface(iid, out);
}

bool CSovBrwApi::IsPlayerFeatureEnabled(INT id) noexcept {
  const auto player = product_ ? platform::QueryAs<IJovProductPlayerSetting>(product_.Get()) : nullptr;
  return player && player->IsPlayerFeatureEnabled(id);
}

HRESULT CSovBrwApi::SetFrameWindow(HWND) noexcept { return S_OK; }
HRESULT CSovBrwApi::Reserved1(void*) noexcept { return S_OK; }
HRESULT CSovBrwApi::Reserved2(IUnknown*, IUnknown*, INT) noexcept { return S_OK; }
HRESULT CSovBrwApi::NotifyStartupOpenDone() noexcept { return S_OK; }

HRESULT CSovBrwApi::SetContentParser(IUnknown*) noexcept {
  log_.Info(L"CSovBrwApi::SetContentParser()");
  return S_OK;
}

HRESULT CSovBrwApi::WritePlayStartLog() noexcept {
  log_.Info(L"CSovBrwApi::WritePlayStartLog()");
  return S_OK;
}

HRESULT CSovBrwApi::WritePlayEndLog() noexcept {
  log_.Info(L"CSovBrwApi::WritePlayEndLog()");
  return S_OK;
}

HRESULT CSovBrwApi::WriteEncodeStartLog(std::int32_t, const std::int32_t*, RECORD_LOG_ID*) noexcept {
  log_.Info(L"CSovBrwApi::WriteEncodeStartLog()");
  return S_OK;
}

HRESULT CSovBrwApi::WriteEncodeEndLog(RECORD_LOG_ID*, std::int32_t) noexcept {
  log_.Info(L"CSovBrwApi::WriteEncodeEndLog()");
  return S_OK;
}

HRESULT CSovBrwApi::GetUserRoles(INT* first, INT* second, INT* third) noexcept {
  log_.Info(L"CSovBrwApi::GetUserRoles()");
  if (!first || !second || !third) return E_POINTER;
  *first = IsPlayerFeatureEnabled(kFeatureFirstRole) ? 1 : 0;
  *second = 1;
  *third = 0;
  return S_OK;
}

// Takes the path of a file and makes sure its parent folder exists. The path must not be null; the
// callers check that.
HRESULT CSovBrwApi::PrepareExchangeFolder(LPCWSTR path) {
  std::string folder = platform::WideToUtf8(path);
  const size_t slash = folder.rfind('/');
  folder.resize(slash == std::string::npos ? 0 : slash);
  // An empty result has two causes: "/a.xml" has its slash at 0 and means the root, while "a.xml"
  // has none and means the current folder.
  if (folder.empty()) folder = slash == 0 ? "/" : ".";
  const int result = MakePrivateFolderChain(folder);
  // A failed creation only warns; whether the folder is there afterwards decides the result.
  if (result != kFolderCreated && result != kFolderExisted) log_.Warn(L"SHCreateDirectoryEx failed : %d", result);
  if (IsFolder(folder)) return S_OK;
  log_.Error(L"web api tmp folder is not directory");
  ShowPlayerError(nullptr, kPlayerStringTempFolderFailed);
  return E_FAIL;
}

HRESULT CSovBrwApi::DownloadInout(LPCWSTR path) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CSovBrwApi::DownloadInout(%s)", path);
    if (FAILED(PrepareExchangeFolder(path))) return E_FAIL;
    return Sorvand5ClientInOut::DownloadInOut(log_.Get(), clip_.Get(), path);
  });
}

HRESULT CSovBrwApi::UploadInout(LPCWSTR path) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CSovBrwApi::UploadInout(%s)", path);
    return Sorvand5ClientInOut::UploadInOut(log_.Get(), clip_.Get(), path);
  });
}

HRESULT CSovBrwApi::DownloadUserMarker(LPCWSTR path) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CSovBrwApi::DownloadUserMarker(%s)", path);
    if (FAILED(PrepareExchangeFolder(path))) return E_FAIL;
    return Sorvand5ClientUserMarker::DownloadUserMarker(log_.Get(), clip_.Get(), path);
  });
}

HRESULT CSovBrwApi::UploadUserMarker(LPCWSTR path) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CSovBrwApi::UploadUserMarker(%s)", path);
    return Sorvand5ClientUserMarker::UploadUserMarker(log_.Get(), clip_.Get(), path);
  });
}

HRESULT CSovBrwApi::DownloadMaskPreset(LPCWSTR) noexcept { return S_FALSE; }
BOOL CSovBrwApi::IsMaskPresetUploadUsed() noexcept { return FALSE; }
HRESULT CSovBrwApi::UploadMaskPreset(LPCWSTR) noexcept { return E_NOTIMPL; }
HRESULT CSovBrwApi::DownloadExporterSetting(LPCWSTR, LPCWSTR) noexcept { return S_FALSE; }
BOOL CSovBrwApi::IsExporterSettingUploadUsed() noexcept { return FALSE; }
HRESULT CSovBrwApi::UploadExporterSetting(LPCWSTR, LPCWSTR) noexcept { return E_NOTIMPL; }

HRESULT CSovBrwApi::GetStillFolderPath(LPCWSTR defaultFolder, std::wstring* folder) noexcept {
  if (!folder) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CSovBrwApi::GetStillFolderPath()");
    *folder = defaultFolder ? defaultFolder : L"";
    auto* store = clip_ ? static_cast<IYolCatalogInfoManager*>(clip_->GetOwner()) : nullptr;
    const auto still = store ? platform::QueryAs<IYolSaveStillSetting>(store) : nullptr;
    if (!still) return S_OK;
    wchar_t buffer[kStillFolderLength] = {};
    ULONG length = kStillFolderLength;
    if (SUCCEEDED(still->GetStillFolder(buffer, &length))) *folder = buffer;
    return S_OK;
  });
}

BOOL CSovBrwApi::IsMedicalInfoMaskUsed() noexcept { return settings_ && settings_->GetUseMedicalInfoMask() != 0; }

BOOL CSovBrwApi::IsMedicalInfoMasked(INT column) noexcept {
  return settings_ && settings_->GetMedicalInfoMask(column) != 0;
}

HRESULT CSovBrwApi::GetClipComment(std::wstring* comment) noexcept {
  if (!comment) return E_POINTER;
  return platform::GuardResult([&] {
    comment->clear();
    const auto additional = clip_ ? platform::QueryAs<IYolClipAdditionalInfo>(clip_.Get()) : nullptr;
    if (additional && additional->GetComment()) *comment = additional->GetComment();
    return S_OK;
  });
}

HRESULT CSovBrwApi::SetClipComment(LPCWSTR comment) noexcept {
  return platform::GuardResult([&] {
    const auto additional = clip_ ? platform::QueryAs<IYolClipAdditionalInfo>(clip_.Get()) : nullptr;
    if (!additional) return E_NOINTERFACE;
    const std::wstring before = additional->GetComment() ? additional->GetComment() : L"";
    if (HRESULT hr = additional->SetComment(comment); FAILED(hr)) return hr;
    auto* store = static_cast<IYolCatalogInfoManager*>(clip_->GetOwner());
    const auto cache = store ? platform::QueryAs<IYolClipCacheControl>(store) : nullptr;
    if (!cache) return S_OK;
    const HRESULT written = cache->UpdateComment(YolClipInfoList{clip_});
    // The player shows what the next start will show.
    if (FAILED(written)) (void)additional->SetComment(before.c_str());  // the text it held before
    return written;
  });
}
