#pragma once
// A preset: the library of a store, a user preset with one search folder, a
// removable-drive preset, or a smart preset that filters the clips of the
// preset whose GUID it carries by saved finder conditions. The preset panel,
// the finder, the content window and the stores call these interfaces by
// slot, so the order of the methods is fixed.
//
// Threads: no lock: a preset is used from the UI thread and from its store
// under the store's lock. Reference counting is atomic. Getters return
// pointers into the record, valid until that field changes.

#include <memory>

#include "YolByteBuffer.h"
#include "YolCatalogInfoManager.h"
#include "YolWatchFolderSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Records.h"

// The kind word: the catalogue type in the low 16 bits, and two flags. The
// smart flag is the sign bit, so a negative kind is a smart preset.
inline constexpr INT kCatalogTypeMask = 0xFFFF;
inline constexpr INT kCatalogTypeLibrary = 1;
inline constexpr INT kCatalogTypeUser = 2;
inline constexpr INT kCatalogTypeRemovable = 3;
inline constexpr INT kCatalogFavoriteFlag = 0x40000000;
inline constexpr INT kCatalogSmartFlag = static_cast<INT>(0x80000000u);
// Every store's favourites preset: a smart, favourite library preset.
inline constexpr INT kCatalogKindFavorites = kCatalogSmartFlag | kCatalogFavoriteFlag | kCatalogTypeLibrary;

// The saved finder conditions of a preset, in the order they were added.
struct IYolCatalogInfoCondition : IUnknown {
  struct FINDER_CONDITION_INFO {
    // The finder item that owns the condition.
    GUID conditionGuid;
    // The item's value in the item's own layout.
    platform::ComPtr<IByteBuffer> conditionData;
  };

  virtual ULONG GetConditionCount() noexcept = 0;
  // Null for an index that is not below the count. The record stays valid
  // while the list holds it.
  virtual FINDER_CONDITION_INFO* GetCondition(ULONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearCondition() noexcept = 0;
  // E_POINTER for a null record.
  [[nodiscard]] virtual HRESULT AddCondition(std::shared_ptr<FINDER_CONDITION_INFO> condition) noexcept = 0;

 protected:
  ~IYolCatalogInfoCondition() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfoCondition, "091DF133-C5CD-46D1-A8DC-63245A1D7B94");

// The preset answers IYolCatalogInfoCondition by passing the query on to its
// condition list, a separate object.
struct IYolCatalogInfo : IUnknown {
  // A preset whose flag is 0 cannot be selected.
  virtual HRESULT SetEnabled(INT enabled) noexcept = 0;
  virtual INT GetEnabled() noexcept = 0;
  virtual HRESULT SetParseDone(INT parseDone) noexcept = 0;
  virtual INT GetParseDone() noexcept = 0;
  // The owning store with a reference; E_FAIL when the preset has none.
  [[nodiscard]] virtual HRESULT GetCatalogInfoManager(IYolCatalogInfoManager** manager) noexcept = 0;
  virtual HRESULT SetCatalogType(INT kind) noexcept = 0;
  virtual INT GetCatalogType() noexcept = 0;
  // E_POINTER for a null name.
  [[nodiscard]] virtual HRESULT SetCatalogName(LPCWSTR name) noexcept = 0;
  virtual LPCWSTR GetCatalogName() noexcept = 0;
  // E_POINTER for a null GUID.
  [[nodiscard]] virtual HRESULT SetCatalogGuid(const GUID* guid) noexcept = 0;
  virtual const GUID* GetCatalogGuid() noexcept = 0;
  // Stamps the setting with this preset's name, GUID and store, then holds
  // it. E_POINTER for a null setting.
  [[nodiscard]] virtual HRESULT SetWatchFolderSetting(IYolWatchFolderSetting* setting) noexcept = 0;
  // The setting with a reference; E_FAIL when the preset has none.
  [[nodiscard]] virtual HRESULT GetWatchFolderSetting(IYolWatchFolderSetting** setting) noexcept = 0;
  // A new smart preset over this one: the same type with the smart flag and
  // without the favourite flag, this preset's GUID, enabled flag and parse
  // state, dated now, with a copy of this preset's search-folder setting.
  // The conditions are the caller's to add.
  [[nodiscard]] virtual HRESULT CreateSmartCatalogInfo(LPCWSTR name, IYolCatalogInfo** smart) noexcept = 0;

 protected:
  ~IYolCatalogInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfo, "8F2FF2B2-3D7F-466E-B38D-1AF5FA8CC5E2");

struct IYolCatalogInfo2 : IUnknown {
  // E_FAIL and nothing written when the preset has no date.
  [[nodiscard]] virtual HRESULT GetCreateDate(SYSTEMTIME* date) noexcept = 0;
  // Always 0.
  virtual INT GetReservedValue() noexcept = 0;

 protected:
  ~IYolCatalogInfo2() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfo2, "534B2CA6-61AC-4404-9DA0-D99F43C473D3");

// A value the preset only keeps: -1 until it is set.
struct IYolCatalogInfo3 : IUnknown {
  [[nodiscard]] virtual HRESULT SetExtraValue(INT value) noexcept = 0;
  virtual INT GetExtraValue() noexcept = 0;

 protected:
  ~IYolCatalogInfo3() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfo3, "9056F103-A2B0-4C2B-8744-E65AC84CEF9F");
