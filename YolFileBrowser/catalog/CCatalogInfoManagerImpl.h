#pragma once
// The SQL side of a preset store: the file "Catalog/Catalog.sqlite3" with
// its presets (t_catalog), search folders (t_folder) and smart-preset
// conditions (t_condition). The store runs every operation inside one of its
// transactions and under its lock. SQL failures are logged with the
// statement's phrase; most operations go on with the next statement.
//
// Conditions are kept in Base64 lines of 64 characters, enciphered as a
// whole with the installation's password cipher (they hold what a user
// searched for, patient names and IDs among it) and marked with
// kEncipheredConditionMark; plain rows of earlier versions still load.
// Share passwords are enciphered with the same cipher. Outside values are
// only ever bound, never formatted into SQL.

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolClipCacheControl.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

inline constexpr std::wstring_view kEncipheredConditionMark = L"aes:";

class CCatalogInfoManagerImpl {
 public:
  // store is the owner (not counted); db stays the store's.
  CCatalogInfoManagerImpl(IYolCatalogInfoManager* store, IYolClipCacheControl* clipCache, IJovLogWriter* log,
                          sqlite3* db, platform::ComPtr<CAesCryptString> cipher);

  [[nodiscard]] HRESULT CreateTables();
  [[nodiscard]] HRESULT CheckLibraryCatalog();
  [[nodiscard]] HRESULT CheckFavoritesCatalog();
  [[nodiscard]] HRESULT CheckSmartCatalog();
  [[nodiscard]] HRESULT RegisterCatalogIds();

  ULONG LoadDbCatalogInfoCount(INT kind);
  [[nodiscard]] HRESULT LoadDbCatalogInfo(IYolCatalogInfo** preset, INT kind, ULONG index);
  [[nodiscard]] HRESULT LoadDbCatalogInfo(std::vector<platform::ComPtr<IYolCatalogInfo>>& presets, INT kind);
  [[nodiscard]] HRESULT GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset);
  [[nodiscard]] HRESULT LoadDbConditionInfo(IYolCatalogInfo* preset);

  // Fails, writing nothing, when the name is taken; the caller then rolls
  // its transaction back.
  [[nodiscard]] HRESULT SaveDbCatalogInfo(IYolCatalogInfo* preset);
  [[nodiscard]] HRESULT SaveDbConditionInfo(IYolCatalogInfo* preset);
  [[nodiscard]] HRESULT SaveDbFolderSetting(IYolCatalogInfo* preset);
  [[nodiscard]] HRESULT UpdateDbFolderSetting(IYolCatalogInfo* preset);
  // A rename carries the preset's conditions along.
  [[nodiscard]] HRESULT UpdateDbCatalogInfo(LPCWSTR oldName, IYolCatalogInfo* preset);
  // cachedPreset receives the guid of a removed preset the clip cache holds,
  // for the caller to have the cache forget once the removal is committed.
  [[nodiscard]] HRESULT DeleteCatalogInfo(LPCWSTR name, std::optional<GUID>* cachedPreset);
  [[nodiscard]] HRESULT DeleteDbCatalogInfo(LPCWSTR name);

  sqlite3* Db() const { return db_; }
  const CJovLog& Log() const { return log_; }

 private:
  [[nodiscard]] bool Run(const char* sql, const wchar_t* phrase, const std::function<void(sqlite3_stmt*)>& bind);
  void BindFolderSetting(sqlite3_stmt* statement, IYolWatchFolderSetting& setting, int first);
  // The cipher steps; an empty text passes through unchanged, and a heap
  // that runs out lets std::bad_alloc out of both rather than have a text
  // stored or read as the empty text. Enciphering gives the empty text when
  // the library fails; deciphering gives nothing for a text that does not
  // decipher.
  std::wstring Encipher(LPCWSTR text) const;
  std::optional<std::wstring> Decipher(const std::wstring& text) const;

  IYolCatalogInfoManager* store_;
  platform::ComPtr<IYolClipCacheControl> clipCache_;
  CJovLog log_;
  sqlite3* db_;
  platform::ComPtr<CAesCryptString> cipher_;
};
