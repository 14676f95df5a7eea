/*
 * Answers product names, files, folders and feature questions without offering any setter. Callers
 * reach the methods by slot, so their order is as binding as in IJovPlayerSetting.
 */
#pragma once
// The product identity as the player sees it; the same object as
// IYolProductBrowserSetting, with the same thread rules and text ownership.

#include "ProductDisplayInfo.h"
#include "platform/com/Unknown.h"

struct IJovProductPlayerSetting : IUnknown {
  virtual const wchar_t* GetProductName() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO* info) noexcept = 0;
  virtual const wchar_t* GetManualFileName() noexcept = 0;
  virtual const wchar_t* GetExeFileName() noexcept = 0;
  virtual const wchar_t* GetDataFolder() noexcept = 0;
  virtual const wchar_t* GetTempFolder() noexcept = 0;
  virtual const wchar_t* GetThumbnailFolder() noexcept = 0;
  virtual const wchar_t* GetStillImageFolder() noexcept = 0;
  virtual const wchar_t* GetPlayerSettingsFileName() noexcept = 0;
  virtual const wchar_t* GetPlayerIdentityString() noexcept = 0;
  virtual BOOL IsPlayerFeatureEnabled(INT id) noexcept = 0;
  virtual BOOL IsPlayerSubFeatureEnabled(INT id) noexcept = 0;
  virtual INT GetPlayerExtraValue() noexcept = 0;

 protected:
  // Protected, so a holder cannot delete the object through this pointer and has to let go of it
  // with Release, which matters because other interfaces share the object.
  ~IJovProductPlayerSetting() = default;
};
PLATFORM_INTERFACE_ID(IJovProductPlayerSetting, "54F15685-15F3-4EFB-A598-EA97485EC5A2");
