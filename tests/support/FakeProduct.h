#pragma once
// A product identity for the settings tests: a data folder of the test's own
// and feature switches the test sets. Everything is off unless switched on.

#include <set>
#include <string>

#include "JovProductPlayerSetting.h"
#include "YolProductSetting.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeProduct final : public platform::ComObject<IYolProductBrowserSetting, IJovProductPlayerSetting> {
 public:
  static platform::ComPtr<FakeProduct> Create(std::wstring dataFolder) {
    return platform::ComPtr<FakeProduct>(new FakeProduct(std::move(dataFolder)));
  }

  std::set<INT> browserFeatures;
  std::set<INT> playerFeatures;
  // The player's default switches (the product's are 0, 1, 3, 6 and 7).
  std::set<INT> playerDefaultsOn{0, 1, 3, 6, 7};
  std::wstring dataFolder;
  std::wstring browserThumbnailFolder;
  std::wstring manualFileName;
  std::wstring tempFolder;
  std::wstring editorExeName;
  std::wstring exeFileName;
  std::wstring stillImageFolder;
  std::wstring thumbnailFolder;
  // The player's extra value: read as a track per channel and movie type by
  // the open flow, and as storing tracks by their number by the in/out file.
  INT playerExtraValue = 0;

  // Both faces.
  const wchar_t* GetProductName() noexcept override { return L"Test Product"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) noexcept override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() noexcept override { return manualFileName.c_str(); }
  const wchar_t* GetExeFileName() noexcept override { return exeFileName.c_str(); }
  const wchar_t* GetDataFolder() noexcept override { return dataFolder.c_str(); }
  const wchar_t* GetTempFolder() noexcept override { return tempFolder.c_str(); }

  // Browser face.
  const wchar_t* GetSettingsFileName() noexcept override { return L"BrowserSettings.xml"; }
  const wchar_t* GetBrowserThumbnailFolder() noexcept override { return browserThumbnailFolder.c_str(); }
  const wchar_t* GetIdentityString() noexcept override { return L""; }
  const wchar_t* GetEditorExeName() noexcept override { return editorExeName.c_str(); }
  const wchar_t* GetStandalonePlayerExeName() noexcept override { return L""; }
  BOOL IsFeatureEnabled(INT id) noexcept override { return browserFeatures.contains(id); }

  // Player face.
  const wchar_t* GetThumbnailFolder() noexcept override { return thumbnailFolder.c_str(); }
  const wchar_t* GetStillImageFolder() noexcept override { return stillImageFolder.c_str(); }
  const wchar_t* GetPlayerSettingsFileName() noexcept override { return L"PlayerSettings.xml"; }
  const wchar_t* GetPlayerIdentityString() noexcept override { return L""; }
  BOOL IsPlayerFeatureEnabled(INT id) noexcept override { return playerFeatures.contains(id); }
  BOOL IsPlayerSubFeatureEnabled(INT id) noexcept override { return playerDefaultsOn.contains(id); }
  INT GetPlayerExtraValue() noexcept override { return playerExtraValue; }

 private:
  explicit FakeProduct(std::wstring folder) : dataFolder(std::move(folder)) {}
};
