/*
 * Brings the preset database to the state the manager relies on: the tables exist, the library and
 * favourites presets are stored, smart presets without a base are gone and the clip cache is told
 * the presets' ids. CreateTables has to run first, since the other methods query its tables, and
 * CheckLibraryCatalog before CheckFavoritesCatalog, which builds on the stored library. The
 * library and favourites checks look for their preset before writing, so a later run leaves one
 * that loads as it is.
 */
#include <ctime>

#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/finder/FinderStartupConditions.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "platform/win/Records.h"

namespace {

// One statement of the schema. The steps run in array order, so a table has to stand before its
// indexes and added columns. A non-null what names the step in the log and makes its failure end
// the run.
struct SchemaStep {
  const char* sql;
  // Null for the ALTERs, which fail harmlessly once their column exists.
  const wchar_t* what;
};

// The ALTERs are how older files gain the newer columns.
constexpr SchemaStep kSchema[] = {
    {"CREATE TABLE IF NOT EXISTS t_catalog (CatalogName TEXT UNIQUE, CatalogGuid TEXT, CatalogType INTEGER, "
     "CatalogTypeFavorite INTEGER, CatalogTypeSmart INTEGER, ParseDone INTEGER, OrderIndex INTEGER);",
     L"create table t_catalog"},
    {"CREATE INDEX IF NOT EXISTS i_catalog_catalogname ON t_catalog(CatalogName);",
     L"create index i_catalog_catalogname"},
    {"CREATE INDEX IF NOT EXISTS i_catalog_orderindex ON t_catalog(OrderIndex);", L"create index i_catalog_orderindex"},
    {"ALTER TABLE t_catalog ADD COLUMN CreateDate TEXT;", nullptr},
    {"CREATE TABLE IF NOT EXISTS t_folder (CatalogGuid UNIQUE, ImporterName TEXT, ImporterGuid TEXT, "
     "FolderPath TEXT, SearchSubFolder INTEGER);",
     L"create table t_folder"},
    {"CREATE INDEX IF NOT EXISTS i_folder_catalogguid ON t_folder(CatalogGuid);", L"create index i_folder_catalogguid"},
    {"ALTER TABLE t_folder ADD COLUMN UserName TEXT;", nullptr},
    {"ALTER TABLE t_folder ADD COLUMN Password TEXT;", nullptr},
    {"ALTER TABLE t_folder ADD COLUMN UserEncryptionPassword TEXT;", nullptr},
    {"ALTER TABLE t_folder ADD COLUMN AnalysisPluginName TEXT;", nullptr},
    {"CREATE TABLE IF NOT EXISTS t_condition (CatalogName TEXT, ConditionGuid TEXT, ConditionData TEXT);",
     L"create table t_condition"},
    {"CREATE INDEX IF NOT EXISTS i_condition_catalogname ON t_condition(CatalogName);",
     L"create index i_condition_catalogname"},
};

SYSTEMTIME LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the local variable instead of the buffer that std::localtime may share between threads.
  localtime_r(&now, &local);
  return platform::ToSystemTime(local, 0);
}

}  // namespace

// Works on an existing database too: IF NOT EXISTS turns the CREATEs into no-ops, and an ALTER for
// a column already there returns an error that its null what lets pass. A failed CREATE is logged
// and skips the steps after it, while the result stays S_OK.
HRESULT CCatalogInfoManagerImpl::CreateTables() {
  for (const SchemaStep& step : kSchema) {
    const int result = sqlite3_exec(db_, step.sql, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK || !step.what) continue;
    log_.Error(L"SQL exec error : %d (%s)", result, step.what);
    break;
  }
  return S_OK;
}

// Stores the library preset when none can be loaded. A failure to save its row or its folder is
// returned, while an id the clip cache did not take is only logged; RegisterCatalogIds hands the
// library's id over as well.
HRESULT CCatalogInfoManagerImpl::CheckLibraryCatalog() {
  platform::ComPtr<IYolCatalogInfo> library;
  if (SUCCEEDED(LoadDbCatalogInfo(library.ReleaseAndGetAddressOf(), kCatalogTypeLibrary, 0))) return S_OK;
  const auto names = platform::QueryAs<IYolCatalogInfoManager2>(store_);
  if (!names) return E_FAIL;
  const SYSTEMTIME now = LocalNow();
  HRESULT hr =
      CreateCatalogInfo(library.ReleaseAndGetAddressOf(), names->GetLibraryName(), kCatalogTypeLibrary, &now, store_);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SaveDbCatalogInfo(library.Get()))) return hr;
  if (FAILED(hr = SaveDbFolderSetting(library.Get()))) return hr;
  if (clipCache_ && FAILED(clipCache_->RegisterCatalogId(*library->GetCatalogGuid())))
    log_.Warn(L"the clip cache did not register the library's id");
  return S_OK;
}

// Derives the favourites from the library as a smart preset, and so fails if no library can be
// loaded.
HRESULT CCatalogInfoManagerImpl::CheckFavoritesCatalog() {
  platform::ComPtr<IYolCatalogInfo> favorites;
  if (SUCCEEDED(LoadDbCatalogInfo(favorites.ReleaseAndGetAddressOf(), kCatalogKindFavorites, 0))) return S_OK;
  platform::ComPtr<IYolCatalogInfo> library;
  HRESULT hr = LoadDbCatalogInfo(library.ReleaseAndGetAddressOf(), kCatalogTypeLibrary, 0);
  if (FAILED(hr)) return hr;
  const auto names = platform::QueryAs<IYolCatalogInfoManager2>(store_);
  if (!names) return E_FAIL;
  if (FAILED(hr = library->CreateSmartCatalogInfo(names->GetFavoritesName(), favorites.ReleaseAndGetAddressOf())))
    return hr;
  // Adds the flag with | to keep the bits already set. It must be there before the save, because
  // SaveDbCatalogInfo splits the kind into the columns by which the lookup above finds the
  // favourites at a later open.
  favorites->SetCatalogType(favorites->GetCatalogType() | kCatalogFavoriteFlag);
  const auto conditions = platform::QueryAs<IYolCatalogInfoCondition>(favorites.Get());
  if (!conditions || FAILED(hr = AddFavouritesPresetCondition(conditions.Get()))) return E_FAIL;
  // Stores the preset and its condition but no folder row, as a smart preset is read with the
  // folder filed under its base's GUID.
  return SaveDbCatalogInfo(favorites.Get());
}

// The conditions have to go first, because their DELETE finds the names in the very t_catalog rows
// that the second DELETE removes. A smart row stays if its GUID equals, as text, that of a
// non-smart row. Non-smart rows must not hold a NULL GUID, since NOT IN would then match nothing.
HRESULT CCatalogInfoManagerImpl::CheckSmartCatalog() {
  // A smart preset whose base is gone goes, and its conditions with it, so
  // that a later preset of the same name does not inherit them. A failure
  // is logged, and the next open tries again.
  (void)Run(
      "DELETE FROM t_condition WHERE CatalogName IN (SELECT CatalogName FROM t_catalog WHERE CatalogTypeSmart = 1 "
      "AND CatalogGuid NOT IN (SELECT CatalogGuid FROM t_catalog WHERE CatalogTypeSmart = 0));",
      L"delete from t_condition in CheckSmartCatalog", [](sqlite3_stmt*) {});
  (void)Run(
      "DELETE FROM t_catalog WHERE CatalogTypeSmart = 1 AND CatalogGuid NOT IN "
      "(SELECT CatalogGuid FROM t_catalog WHERE CatalogTypeSmart = 0);",
      L"delete from t_catalog in CheckSmartCatalog", [](sqlite3_stmt*) {});
  return S_OK;
}

// Collects the ids of the library, user and removable presets. Smart presets are not matched by
// the plain kinds asked for here and need no entry, as they share the GUID of their base.
HRESULT CCatalogInfoManagerImpl::RegisterCatalogIds() {
  std::vector<GUID> ids;
  platform::ComPtr<IYolCatalogInfo> library;
  if (SUCCEEDED(LoadDbCatalogInfo(library.ReleaseAndGetAddressOf(), kCatalogTypeLibrary, 0)))
    ids.push_back(*library->GetCatalogGuid());
  for (INT kind : {kCatalogTypeUser, kCatalogTypeRemovable}) {
    std::vector<platform::ComPtr<IYolCatalogInfo>> presets;
    // Lists the presets it could read.
    (void)LoadDbCatalogInfo(presets, kind);
    for (const auto& preset : presets) ids.push_back(*preset->GetCatalogGuid());
  }
  // The ids go over in one call. Without a clip cache nothing is registered, and neither case
  // changes the result.
  if (clipCache_ && FAILED(clipCache_->RegisterCatalogIds(ids)))
    log_.Warn(L"the clip cache did not register every preset's id");
  return S_OK;
}
