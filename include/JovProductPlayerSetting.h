#pragma once
// The product identity as the player sees it; the same object as
// IYolProductBrowserSetting, with the same thread rules and text ownership.

#include "ProductDisplayInfo.h"
#include "platform/com/Unknown.h"

struct IJovProductPlayerSetting : IUnknown {
  virtual const wchar_t* GetProductName() = 0;
  [[nodiscard]] virtual HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO* info) = 0;
  virtual const wchar_t* GetManualFileName() = 0;
  virtual const wchar_t* GetExeFileName() = 0;
  virtual const wchar_t* GetDataFolder() = 0;
  virtual const wchar_t* GetTempFolder() = 0;
  virtual const wchar_t* GetThumbnailFolder() = 0;
  virtual const wchar_t* GetStillImageFolder() = 0;
  virtual const wchar_t* GetPlayerSettingsFileName() = 0;
  virtual const wchar_t* GetPlayerIdentityString() = 0;
  virtual BOOL IsPlayerFeatureEnabled(INT id) = 0;
  virtual BOOL IsPlayerSubFeatureEnabled(INT id) = 0;
  virtual INT GetPlayerExtraValue() = 0;

 protected:
  ~IJovProductPlayerSetting() = default;
};
PLATFORM_INTERFACE_ID(IJovProductPlayerSetting, "54F15685-15F3-4EFB-A598-EA97485EC5A2");
