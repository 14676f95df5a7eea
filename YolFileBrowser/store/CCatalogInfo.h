#pragma once
// The in-memory preset record behind IYolCatalogInfo, IYolCatalogInfo2 and
// IYolCatalogInfo3, made by CreateCatalogInfo. It touches no file: the
// preset store reads records from its database and writes them back.

#include <optional>
#include <string>

#include "YolCatalogInfo.h"
#include "platform/com/ComObject.h"

// A record that is enabled, not parsed, with a new random GUID, an empty
// condition list and no search-folder setting. date (may be null) is the
// creation date; owner is kept without a reference. E_POINTER for a null
// name; out is written only on success.
[[nodiscard]] HRESULT CreateCatalogInfo(IYolCatalogInfo** out, LPCWSTR name, INT kind, const SYSTEMTIME* date,
                                        IYolCatalogInfoManager* owner);

class CCatalogInfo final : public platform::ComObject<IYolCatalogInfo, IYolCatalogInfo2, IYolCatalogInfo3> {
 public:
  CCatalogInfo(LPCWSTR name, INT kind, const SYSTEMTIME* date, IYolCatalogInfoManager* owner);

  [[nodiscard]] HRESULT CreateConditionList();

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT SetEnabled(INT enabled) noexcept override;
  INT GetEnabled() noexcept override { return enabled_; }
  HRESULT SetParseDone(INT parseDone) noexcept override;
  INT GetParseDone() noexcept override { return parseDone_; }
  HRESULT GetCatalogInfoManager(IYolCatalogInfoManager** manager) noexcept override;
  HRESULT SetCatalogType(INT kind) noexcept override;
  INT GetCatalogType() noexcept override { return kind_; }
  HRESULT SetCatalogName(LPCWSTR name) noexcept override;
  LPCWSTR GetCatalogName() noexcept override { return name_.c_str(); }
  HRESULT SetCatalogGuid(const GUID* guid) noexcept override;
  const GUID* GetCatalogGuid() noexcept override { return &guid_; }
  HRESULT SetWatchFolderSetting(IYolWatchFolderSetting* setting) noexcept override;
  HRESULT GetWatchFolderSetting(IYolWatchFolderSetting** setting) noexcept override;
  HRESULT CreateSmartCatalogInfo(LPCWSTR name, IYolCatalogInfo** smart) noexcept override;

  HRESULT GetCreateDate(SYSTEMTIME* date) noexcept override;
  INT GetReservedValue() noexcept override { return 0; }

  HRESULT SetExtraValue(INT value) noexcept override;
  INT GetExtraValue() noexcept override { return extraValue_; }

 private:
  INT enabled_ = 1;
  INT parseDone_ = 0;
  IYolCatalogInfoManager* owner_;
  INT extraValue_ = -1;
  INT kind_;
  std::wstring name_;
  GUID guid_;
  platform::ComPtr<IYolWatchFolderSetting> setting_;
  platform::ComPtr<IYolCatalogInfoCondition> conditions_;
  std::optional<SYSTEMTIME> createDate_;
};
