#include "VyraBrowser/CVyxProductSetting.h"

#include <filesystem>
#include <system_error>

#include "VyraBrowser/ProductDataFolder.h"
#include "VyraBrowser/VyxFeatureTables.h"
#include "VyraBrowser/VyxPreviousVersionPairs.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace {

constexpr wchar_t kManualFileName[] = L"Vyra Browser.pdf";
constexpr wchar_t kSplashBitmap[] = L"Splash.bmp";
constexpr wchar_t kSplashBitmap200[] = L"Splash_200.bmp";
constexpr INT kTextBelowPicture = 1;

// The file name of the running program, or empty when it cannot be read.
std::wstring RunningExeFileName() {
  std::error_code error;
  // The kernel's link names the real program file whatever the command line said; the error_code
  // form reports a failure without throwing.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::wstring() : platform::Utf8ToWide(exe.filename().string());
}

}  // namespace

// A null writer is accepted: the one place that logs checks for it.
CVyxProductSetting::CVyxProductSetting(IJovLogWriter* logWriter) : logWriter_(logWriter) {}

HRESULT CVyxProductSetting::Initialize() {
  // The only step that can fail the object, because the folders below are built on its result. For
  // a data folder D, browser thumbnails go to D/Thumbnails/BrowserThumbnail.
  const HRESULT hr = LocateProductDataFolder(dataFolder_);
  if (FAILED(hr)) return hr;
  thumbnailFolder_ = AppendPath(dataFolder_, L"Thumbnails");
  browserThumbnailFolder_ = AppendPath(thumbnailFolder_, L"BrowserThumbnail");
  stillImageFolder_ = AppendPath(dataFolder_, L"StillImage");
  tempFolder_ = AppendPath(dataFolder_, L"Temp");
  exeFileName_ = RunningExeFileName();
  // Returns nothing on purpose: a missing previous version or an unreadable store leaves its
  // folder empty and the start goes on.
  ReadPreviousVersionFolder();
  return S_OK;
}

void CVyxProductSetting::ReadPreviousVersionFolder() {
  platform::RegistryKey key;
  HRESULT hr = platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kProductRegistryKey, key);
  // Read only when the key opened, so hr keeps the first failure for the single check below.
  if (SUCCEEDED(hr)) hr = key.GetString(kPreviousVersionFolderValue, previousVersionFolder_);
  // Not found is the normal case on a machine without a previous version and stays out of the log;
  // other failures are warned of. Clearing the string makes HasPreviousVersion answer FALSE in
  // both cases.
  if (FAILED(hr)) {
    previousVersionFolder_.clear();
    // A store that cannot be read means no previous version, not a failed start.
    if (hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && logWriter_)
      logWriter_->WarnLog(L"read previous version folder failed : 0x%08x", static_cast<unsigned>(hr));
  }
}

const wchar_t* CVyxProductSetting::GetProductName() noexcept { return kProductName; }

HRESULT CVyxProductSetting::GetDisplayInfo(PRODUCT_DISPLAY_INFO* info) noexcept {
  return platform::WriteOut(info, {kProductName, kSplashBitmap, kSplashBitmap200, kTextBelowPicture});
}

const wchar_t* CVyxProductSetting::GetManualFileName() noexcept { return kManualFileName; }
const wchar_t* CVyxProductSetting::GetExeFileName() noexcept { return exeFileName_.c_str(); }
const wchar_t* CVyxProductSetting::GetDataFolder() noexcept { return dataFolder_.c_str(); }
const wchar_t* CVyxProductSetting::GetTempFolder() noexcept { return tempFolder_.c_str(); }

const wchar_t* CVyxProductSetting::GetSettingsFileName() noexcept { return L"BrowserSettings.xml"; }
const wchar_t* CVyxProductSetting::GetBrowserThumbnailFolder() noexcept { return browserThumbnailFolder_.c_str(); }
const wchar_t* CVyxProductSetting::GetIdentityString() noexcept { return L"Zarvo.Vyra Browser Browser"; }
const wchar_t* CVyxProductSetting::GetEditorExeName() noexcept { return L"HdxEditVyx.exe"; }
const wchar_t* CVyxProductSetting::GetStandalonePlayerExeName() noexcept { return L""; }
BOOL CVyxProductSetting::IsFeatureEnabled(INT id) noexcept { return IsVyxBrowserFeatureEnabled(id) ? TRUE : FALSE; }

const wchar_t* CVyxProductSetting::GetPreviousVersionFolder() noexcept { return previousVersionFolder_.c_str(); }
BOOL CVyxProductSetting::HasPreviousVersion() noexcept { return previousVersionFolder_.empty() ? FALSE : TRUE; }
INT CVyxProductSetting::GetFolderCount() noexcept { return kPreviousVersionFolderCount; }
INT CVyxProductSetting::GetFileCount() noexcept { return kPreviousVersionFileCount; }

HRESULT CVyxProductSetting::GetFolderPair(INT index, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                                          DWORD newPathSize) noexcept {
  return platform::GuardResult([&] {
    return GetPreviousVersionFolderPair(index, previousVersionFolder_, dataFolder_, oldPath, oldPathSize, newPath,
                                        newPathSize);
  });
}

HRESULT CVyxProductSetting::GetFilePair(INT index, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                                        DWORD newPathSize) noexcept {
  return platform::GuardResult([&] {
    return GetPreviousVersionFilePair(index, previousVersionFolder_, dataFolder_, oldPath, oldPathSize, newPath,
                                      newPathSize);
  });
}

const wchar_t* CVyxProductSetting::GetThumbnailFolder() noexcept { return thumbnailFolder_.c_str(); }
const wchar_t* CVyxProductSetting::GetStillImageFolder() noexcept { return stillImageFolder_.c_str(); }
const wchar_t* CVyxProductSetting::GetPlayerSettingsFileName() noexcept { return L"PlayerSettings.xml"; }
const wchar_t* CVyxProductSetting::GetPlayerIdentityString() noexcept { return L"Zarvo.Vyra Browser Player"; }
BOOL CVyxProductSetting::IsPlayerFeatureEnabled(INT id) noexcept {
  return IsVyxPlayerFeatureEnabled(id) ? TRUE : FALSE;
}
BOOL CVyxProductSetting::IsPlayerSubFeatureEnabled(INT id) noexcept {
  return IsVyxPlayerSubFeatureEnabled(id) ? TRUE : FALSE;
}
INT CVyxProductSetting::GetPlayerExtraValue() noexcept { return 0; }

// Initialize runs as a separate step after construction because a constructor could not return its
// HRESULT.
HRESULT CreateVyxProductSetting(IYolProductBrowserSetting** out, IJovLogWriter* logWriter) {
  return platform::CreateComObject<CVyxProductSetting, IYolProductBrowserSetting>(
      out, [](CVyxProductSetting& setting) { return setting.Initialize(); }, logWriter);
}
