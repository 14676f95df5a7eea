#pragma once
// The product identity: one object with the browser, previous-version and
// player faces, holding every product-specific name, folder and feature
// switch. All values are fixed at creation; only the count changes.

#include <string>

#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "YolProductSetting.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CVyxProductSetting final
    : public platform::ComObject<IYolProductBrowserSetting, IYolProductPreviousVersionBrowserSetting,
                                 IJovProductPlayerSetting> {
 public:
  explicit CVyxProductSetting(IJovLogWriter* logWriter);

  // Locates the data folders and reads the previous-version setting; fails
  // when there is no data folder.
  [[nodiscard]] HRESULT Initialize();

  // Both faces
  const wchar_t* GetProductName() noexcept override;
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO* info) noexcept override;
  const wchar_t* GetManualFileName() noexcept override;
  const wchar_t* GetExeFileName() noexcept override;
  const wchar_t* GetDataFolder() noexcept override;
  const wchar_t* GetTempFolder() noexcept override;

  // IYolProductBrowserSetting
  const wchar_t* GetSettingsFileName() noexcept override;
  const wchar_t* GetBrowserThumbnailFolder() noexcept override;
  const wchar_t* GetIdentityString() noexcept override;
  const wchar_t* GetEditorExeName() noexcept override;
  const wchar_t* GetStandalonePlayerExeName() noexcept override;
  BOOL IsFeatureEnabled(INT id) noexcept override;

  // IYolProductPreviousVersionBrowserSetting
  const wchar_t* GetPreviousVersionFolder() noexcept override;
  BOOL HasPreviousVersion() noexcept override;
  INT GetFolderCount() noexcept override;
  HRESULT GetFolderPair(INT index, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                        DWORD newPathSize) noexcept override;
  INT GetFileCount() noexcept override;
  HRESULT GetFilePair(INT index, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                      DWORD newPathSize) noexcept override;

  // IJovProductPlayerSetting
  const wchar_t* GetThumbnailFolder() noexcept override;
  const wchar_t* GetStillImageFolder() noexcept override;
  const wchar_t* GetPlayerSettingsFileName() noexcept override;
  const wchar_t* GetPlayerIdentityString() noexcept override;
  BOOL IsPlayerFeatureEnabled(INT id) noexcept override;
  BOOL IsPlayerSubFeatureEnabled(INT id) noexcept override;
  INT GetPlayerExtraValue() noexcept override;

 private:
  void ReadPreviousVersionFolder();

  platform::ComPtr<IJovLogWriter> logWriter_;
  std::wstring dataFolder_;
  std::wstring previousVersionFolder_;
  std::wstring thumbnailFolder_;
  std::wstring browserThumbnailFolder_;
  std::wstring stillImageFolder_;
  std::wstring tempFolder_;
  std::wstring exeFileName_;
};

// The previous version's data folder is the string value
// "PreviousVersionFolder" of HKEY_LOCAL_MACHINE\Software\Zarvo\Vyra Browser,
// written by an installer that found one; without it there is none.
inline constexpr wchar_t kProductRegistryKey[] = L"Software\\Zarvo\\Vyra Browser";
inline constexpr wchar_t kPreviousVersionFolderValue[] = L"PreviousVersionFolder";

// Makes the product identity and returns its browser face. The log writer is
// held for the object's life.
[[nodiscard]] HRESULT CreateVyxProductSetting(IYolProductBrowserSetting** out, IJovLogWriter* logWriter);
