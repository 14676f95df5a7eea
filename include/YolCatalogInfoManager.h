#pragma once
// A preset store of one data folder: its presets by kind, name and index,
// their changes and order, and the still and thumbnail folders of the store.
// The preset panel, the finder, the content window, the clip views and the
// option pages call it by slot, so the order of the methods is fixed.
//
// Threads: a store serialises its operations with one lock of its own.

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

struct IYolCatalogInfo;

// The class ids of the two stores the main frame makes.
inline constexpr GUID CLSID_YolLocalCatalogInfoManager = platform::MakeGuid("D981D1E1-9EC2-4E46-B179-596CED552B2A");
inline constexpr GUID CLSID_YolNetworkCatalogInfoManager = platform::MakeGuid("C49882CF-E7DE-4D8C-8AA5-B6F4B343DAB9");

struct IYolCatalogInfoManager : IUnknown {
  [[nodiscard]] virtual HRESULT GetCatalogInfoManagerClsId(GUID* clsid) noexcept = 0;
  virtual INT IsOpen() noexcept = 0;
  // Closes the store when its database file has gone.
  virtual void CloseIfFileMissing() noexcept = 0;
  // The preset panel's image for an icon category.
  virtual INT GetImageIndex(INT category) noexcept = 0;
  [[nodiscard]] virtual HRESULT IsCatalogNameExistsIgnoreCase(LPCWSTR name, BOOL* exists) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset) noexcept = 0;
  // A closed store gives a disabled library preset held in memory.
  [[nodiscard]] virtual HRESULT GetLibraryCatalogInfo(IYolCatalogInfo** preset) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFavoritesCatalogInfo(IYolCatalogInfo** preset) noexcept = 0;
  virtual ULONG GetUserCatalogInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUserCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept = 0;
  virtual ULONG GetRemovableCatalogInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetRemovableCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept = 0;
  virtual ULONG GetSmartCatalogInfoCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSmartCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept = 0;
  // The user presets' order: names[i] gets place i.
  [[nodiscard]] virtual HRESULT SortUserCatalogInfo(ULONG count, const LPCWSTR* names) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddCatalogInfo(IYolCatalogInfo* preset) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateCatalogInfo(LPCWSTR oldName, IYolCatalogInfo* preset) noexcept = 0;
  [[nodiscard]] virtual HRESULT DeleteCatalogInfo(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT ResetParseStatus() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSaveStillSetting(struct IYolSaveStillSetting** setting) noexcept = 0;

 protected:
  ~IYolCatalogInfoManager() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfoManager, "495FE9E2-E2FE-4AB0-BE06-803A39830F8A");

struct IYolCatalogInfoManager2 : IUnknown {
  virtual LPCWSTR GetLibraryName() noexcept = 0;
  virtual LPCWSTR GetFavoritesName() noexcept = 0;

 protected:
  ~IYolCatalogInfoManager2() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfoManager2, "2B95A1C1-F21A-49EB-809F-A229B7AE679B");

// Lengths count characters with the terminator: a call that fails reports
// the capacity a retry needs.
struct IYolSaveStillSetting : IUnknown {
  // The data folder's "Still" folder.
  [[nodiscard]] virtual HRESULT GetStillFolder(LPWSTR buffer, ULONG* length) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnailFolder(LPWSTR buffer, ULONG* length) noexcept = 0;

 protected:
  ~IYolSaveStillSetting() = default;
};
PLATFORM_INTERFACE_ID(IYolSaveStillSetting, "7B47C242-0F03-45BC-BD78-567122EE0A7A");
