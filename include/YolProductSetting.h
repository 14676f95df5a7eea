#pragma once
// The product identity as the browser sees it: every product-specific name,
// folder and feature switch. One object, made by the launcher, answers these
// faces and IJovProductPlayerSetting with one reference count. Its values are
// fixed at creation, so every operation may be called from any thread.
//
// Texts returned belong to the object and stay valid while the caller holds
// a reference.

#include "ProductDisplayInfo.h"
#include "platform/com/Unknown.h"

struct IYolProductBrowserSetting : IUnknown {
  virtual const wchar_t* GetProductName() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO* info) noexcept = 0;
  virtual const wchar_t* GetManualFileName() noexcept = 0;
  virtual const wchar_t* GetExeFileName() noexcept = 0;
  virtual const wchar_t* GetDataFolder() noexcept = 0;
  virtual const wchar_t* GetTempFolder() noexcept = 0;
  virtual const wchar_t* GetSettingsFileName() noexcept = 0;
  virtual const wchar_t* GetBrowserThumbnailFolder() noexcept = 0;
  virtual const wchar_t* GetIdentityString() noexcept = 0;
  virtual const wchar_t* GetEditorExeName() noexcept = 0;
  // Empty: the browser plays clips in its own process.
  virtual const wchar_t* GetStandalonePlayerExeName() noexcept = 0;
  virtual BOOL IsFeatureEnabled(INT id) noexcept = 0;

 protected:
  ~IYolProductBrowserSetting() = default;
};
PLATFORM_INTERFACE_ID(IYolProductBrowserSetting, "7E2D2181-AA45-4B7D-BC46-40BF52E8B807");

// The folders and files that the browser offers to copy from the data folder
// of a previous version into the current one.
struct IYolProductPreviousVersionBrowserSetting : IUnknown {
  // Empty when there is no previous version.
  virtual const wchar_t* GetPreviousVersionFolder() noexcept = 0;
  virtual BOOL HasPreviousVersion() noexcept = 0;
  virtual INT GetFolderCount() noexcept = 0;
  // Fills both buffers (sizes in characters, terminator included) with the
  // previous and the current path of one folder or file. E_INVALIDARG for an
  // index out of range, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when a
  // path does not fit; buffers are written only on success.
  [[nodiscard]] virtual HRESULT GetFolderPair(INT index, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                                              DWORD newPathSize) noexcept = 0;
  virtual INT GetFileCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFilePair(INT index, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                                            DWORD newPathSize) noexcept = 0;

 protected:
  ~IYolProductPreviousVersionBrowserSetting() = default;
};
PLATFORM_INTERFACE_ID(IYolProductPreviousVersionBrowserSetting, "F8F97D5A-6031-4A56-A4DF-D3035D380631");
