/*
 * Inserts, renames, updates and deletes presets in t_catalog, t_condition and t_folder.
 * SaveDbCatalogInfo stores a preset with its conditions, and SaveDbFolderSetting stores its folder
 * separately. Conditions are filed by name and folders by GUID, so a rename has to reach
 * t_condition but not t_folder. A smart preset shares the GUID of its base, which is why updating
 * or deleting one leaves the folder row alone. One change takes several statements, so after a
 * failure result some of them may already have taken effect.
 */
#include <ctime>
#include <cwchar>

#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"
#include "YolFileBrowser/catalog/CatalogKind.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/store/DateTimeText.h"
#include "YolFileBrowser/store/GuidText.h"
#include "platform/crypto/Base64.h"
#include "platform/text/Utf.h"
#include "platform/win/Records.h"

using platform::ComPtr;

namespace {

SYSTEMTIME LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return platform::ToSystemTime(local, 0);
}

// Tells whether the folder row under the preset's GUID belongs to another preset, its base, and so
// must not be changed or deleted with it.
bool IsSmart(IYolCatalogInfo* preset) { return (preset->GetCatalogType() & kCatalogSmartFlag) != 0; }

}  // namespace

// Inserts a new row and does not replace one: a name already in t_catalog breaks the UNIQUE rule
// and gives E_FAIL.
HRESULT CCatalogInfoManagerImpl::SaveDbCatalogInfo(IYolCatalogInfo* preset) {
  if (!preset) return E_POINTER;
  const INT kind = preset->GetCatalogType();
  std::optional<LONGLONG> orderIndex;
  // The mask drops the flags, so a smart user preset enters here too, but the exact comparison
  // further down keeps it out of the order. With a largest OrderIndex of 4 a plain user preset
  // gets 5; with no index stored, max() is NULL, reads as 0, and the preset gets 1.
  if ((kind & kCatalogTypeMask) == kCatalogTypeUser) {
    constexpr const wchar_t* kPhrase = L"select from t_catalog in SaveDbCatalogInfo";
    LONGLONG largest = 0;
    // A failed read is logged; the preset then takes the first place.
    if (SqliteStatement statement =
            PrepareClipCacheStatement(db_, "SELECT max(OrderIndex) FROM t_catalog;", log_, kPhrase))
      (void)ForEachClipCacheRow(statement.get(), log_, kPhrase,
                                [&](sqlite3_stmt* row) { largest = sqlite3_column_int64(row, 0); });
    // Only a plain user preset takes a place in the order.
    if (kind == kCatalogTypeUser) orderIndex = largest + 1;
  }
  const CatalogKindColumns columns = SplitCatalogKind(kind);
  // CreateDate records the local time of the insert, not a date held by the preset.
  const SYSTEMTIME now = LocalNow();
  const bool inserted =
      Run("INSERT INTO t_catalog (CatalogName, CatalogGuid, CatalogType, CatalogTypeFavorite, CatalogTypeSmart, "
          "ParseDone, OrderIndex, CreateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
          L"insert into t_catalog in SaveDbCatalogInfo", [&](sqlite3_stmt* statement) {
            BindClipCacheText(statement, 1, preset->GetCatalogName());
            BindClipCacheText(statement, 2, FormatGuidText(*preset->GetCatalogGuid()));
            sqlite3_bind_int(statement, 3, columns.type);
            sqlite3_bind_int(statement, 4, columns.favorite);
            sqlite3_bind_int(statement, 5, columns.smart);
            sqlite3_bind_int(statement, 6, preset->GetParseDone());
            // A parameter left unbound is NULL in SQLite, which is how presets outside the user
            // order are stored.
            if (orderIndex) sqlite3_bind_int64(statement, 7, *orderIndex);
            BindClipCacheText(statement, 8, FormatDateTimeText(&now));
          });
  // A taken name must not gain this preset's conditions.
  if (!inserted) return E_FAIL;
  return SaveDbConditionInfo(preset);
}

// Adds rows without looking for earlier ones, so a second call for the same preset would store its
// conditions twice. The first failure ends the loop and leaves the rows inserted before it.
HRESULT CCatalogInfoManagerImpl::SaveDbConditionInfo(IYolCatalogInfo* preset) {
  constexpr const wchar_t* kPhrase = L"insert into t_condition in SaveDbConditionInfo";
  SqliteStatement statement = PrepareClipCacheStatement(
      db_, "INSERT INTO t_condition (CatalogName, ConditionGuid, ConditionData) VALUES (?, ?, ?);", log_, kPhrase);
  if (!statement) return E_FAIL;
  const auto conditions = platform::QueryAs<IYolCatalogInfoCondition>(preset);
  if (!conditions) return E_NOINTERFACE;
  for (ULONG i = 0; i < conditions->GetConditionCount(); ++i) {
    const IYolCatalogInfoCondition::FINDER_CONDITION_INFO* condition = conditions->GetCondition(i);
    if (!condition) continue;
    std::wstring stored;
    // Missing or zero-length data is stored as an empty text without the mark, so
    // LoadDbConditionInfo does not try to decipher it.
    if (IByteBuffer* data = condition->conditionData.Get(); data && data->GetLength() > 0) {
      // Base64 comes first because Encipher takes a C string, which a zero among the raw bytes
      // would end early. LoadDbConditionInfo undoes the steps in reverse.
      const std::string text = platform::crypto::Base64EncodeLines({data->GetData(), data->GetLength()});
      const std::wstring enciphered = Encipher(platform::Utf8ToWide(text).c_str());
      // A condition is never stored readable.
      if (enciphered.empty()) return E_FAIL;
      // The mark tells a later read that the row is enciphered; without it the text would be
      // decoded as plain Base64.
      stored = std::wstring(kEncipheredConditionMark) + enciphered;
    }
    BindClipCacheText(statement.get(), 1, preset->GetCatalogName());
    BindClipCacheText(statement.get(), 2, FormatGuidText(condition->conditionGuid));
    BindClipCacheText(statement.get(), 3, stored);
    // An INSERT gives back no rows, so SQLITE_DONE is its one success result.
    if (StepClipCacheStatement(statement.get(), log_, kPhrase) != SQLITE_DONE) return E_FAIL;
  }
  return S_OK;
}

// Fills eight consecutive parameters in the column order shared by the INSERT and the UPDATE:
// SaveDbFolderSetting passes 2 and fills 2 to 9, UpdateDbFolderSetting passes 1 and fills 1 to 8.
// A new column has to go into both statements and in here at the same place.
void CCatalogInfoManagerImpl::BindFolderSetting(sqlite3_stmt* statement, IYolWatchFolderSetting& setting, int first) {
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  (void)setting.GetUserNamePassword(&user, &password);  // places are given
  const GUID* importer = setting.GetImporterGuid();
  // A null name or path is stored as empty text, not as NULL.
  BindClipCacheText(statement, first, setting.GetImporterName() ? setting.GetImporterName() : L"");
  BindClipCacheText(statement, first + 1, importer ? FormatGuidText(*importer) : std::wstring());
  BindClipCacheText(statement, first + 2, setting.GetFolderPath() ? setting.GetFolderPath() : L"");
  sqlite3_bind_int(statement, first + 3, setting.GetSearchSubFolder());
  BindClipCacheText(statement, first + 4, user ? user : L"");
  // Both passwords pass through Encipher before they are bound; GetCatalogInfo puts the stored
  // texts through Decipher.
  BindClipCacheText(statement, first + 5, Encipher(password));
  BindClipCacheText(statement, first + 6, Encipher(setting.GetUserEncryptionPassword()));
  BindClipCacheText(statement, first + 7, setting.GetAnalysisPluginName() ? setting.GetAnalysisPluginName() : L"");
}

// A preset without a folder setting has nothing to save and counts as success. CatalogGuid is
// UNIQUE in t_folder, so a second insert for the same GUID fails; later changes go through
// UpdateDbFolderSetting.
HRESULT CCatalogInfoManagerImpl::SaveDbFolderSetting(IYolCatalogInfo* preset) {
  ComPtr<IYolWatchFolderSetting> setting;
  if (!preset || FAILED(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())) || !setting) return S_OK;
  const bool saved =
      Run("INSERT INTO t_folder (CatalogGuid, ImporterName, ImporterGuid, FolderPath, SearchSubFolder, UserName, "
          "Password, UserEncryptionPassword, AnalysisPluginName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);",
          L"insert into t_folder in SaveDbFolderSetting", [&](sqlite3_stmt* statement) {
            BindClipCacheText(statement, 1, FormatGuidText(*preset->GetCatalogGuid()));
            BindFolderSetting(statement, *setting.Get(), 2);
          });
  return saved ? S_OK : E_FAIL;
}

// Changes an existing row and does not insert one: for a GUID with no folder row the UPDATE
// matches nothing, which SQLite does not report as an error.
HRESULT CCatalogInfoManagerImpl::UpdateDbFolderSetting(IYolCatalogInfo* preset) {
  ComPtr<IYolWatchFolderSetting> setting;
  if (!preset || FAILED(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())) || !setting) return S_OK;
  const bool updated =
      Run("UPDATE t_folder SET ImporterName = ?, ImporterGuid = ?, FolderPath = ?, SearchSubFolder = ?, UserName = ?, "
          "Password = ?, UserEncryptionPassword = ?, AnalysisPluginName = ? WHERE CatalogGuid = ?;",
          L"update t_folder in UpdateDbFolderSetting", [&](sqlite3_stmt* statement) {
            BindFolderSetting(statement, *setting.Get(), 1);
            // The WHERE parameter follows the eight of the SET list, so the GUID is number 9 here
            // but number 1 in the INSERT.
            BindClipCacheText(statement, 9, FormatGuidText(*preset->GetCatalogGuid()));
          });
  return updated ? S_OK : E_FAIL;
}

// The rows still carry oldName, while the preset already holds the new name. Results are joined
// with &=, which, unlike &&, runs the next statement even after a failure.
HRESULT CCatalogInfoManagerImpl::UpdateDbCatalogInfo(LPCWSTR oldName, IYolCatalogInfo* preset) {
  if (!oldName || !preset) return E_POINTER;
  LPCWSTR newName = preset->GetCatalogName();
  // Every statement runs and logs its failure; the update is kept only whole.
  bool updated = true;
  // Names that differ only in letter case count as equal, so going from "Trip" to "trip" changes
  // neither table.
  if (wcscasecmp(oldName, newName) != 0) {
    const auto rename = [&](sqlite3_stmt* statement) {
      BindClipCacheText(statement, 1, newName);
      BindClipCacheText(statement, 2, oldName);
    };
    updated &= Run("UPDATE t_catalog SET CatalogName = ? WHERE CatalogName = ?;",
                   L"update t_catalog in UpdateDbCatalogName", rename);
    // The conditions are filed under the name: they move with it.
    updated &= Run("UPDATE t_condition SET CatalogName = ? WHERE CatalogName = ?;",
                   L"update t_condition in UpdateDbCatalogName", rename);
  }
  // Matches by GUID, so the value reaches a base preset and the smart presets that share its GUID
  // alike.
  updated &= Run("UPDATE t_catalog SET ParseDone = ? WHERE CatalogGuid = ?;",
                 L"update t_catalog in UpdateDbCatalogParse", [&](sqlite3_stmt* statement) {
                   sqlite3_bind_int(statement, 1, preset->GetParseDone());
                   BindClipCacheText(statement, 2, FormatGuidText(*preset->GetCatalogGuid()));
                 });
  if (!IsSmart(preset)) updated &= SUCCEEDED(UpdateDbFolderSetting(preset));
  return updated ? S_OK : E_FAIL;
}

// The preset is loaded before anything is deleted, because its kind and GUID decide what else has
// to go and its row is gone afterwards. cachedPreset must not be null; it receives the GUID only
// once the rows of a non-smart preset were deleted without failure, and is empty otherwise.
HRESULT CCatalogInfoManagerImpl::DeleteCatalogInfo(LPCWSTR name, std::optional<GUID>* cachedPreset) {
  *cachedPreset = std::nullopt;
  ComPtr<IYolCatalogInfo> preset;
  if (HRESULT hr = GetCatalogInfo(name, preset.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  // Every statement runs and logs its failure; the removal is kept only whole.
  bool deleted = SUCCEEDED(DeleteDbCatalogInfo(name));
  // A smart preset ends here: the folder row under its GUID is the base's, and cachedPreset stays
  // empty because that GUID is not the smart preset's own.
  if (IsSmart(preset.Get())) return deleted ? S_OK : E_FAIL;
  const GUID guid = *preset->GetCatalogGuid();
  deleted &= Run("DELETE FROM t_folder WHERE CatalogGuid = ?;", L"delete from t_folder in DeleteDbFolderSetting",
                 [&](sqlite3_stmt* statement) { BindClipCacheText(statement, 1, FormatGuidText(guid)); });
  if (!deleted) return E_FAIL;
  // Smart presets it cannot remove now go at the next open.
  (void)CheckSmartCatalog();
  *cachedPreset = guid;
  return S_OK;
}

// Both deletes run before their results are combined, so a failure of the first does not keep the
// conditions from being removed.
HRESULT CCatalogInfoManagerImpl::DeleteDbCatalogInfo(LPCWSTR name) {
  const auto bindName = [&](sqlite3_stmt* statement) { BindClipCacheText(statement, 1, name); };
  const bool presetDeleted =
      Run("DELETE FROM t_catalog WHERE CatalogName = ?;", L"delete from t_catalog in DeleteDbCatalogInfo", bindName);
  const bool conditionsDeleted = Run("DELETE FROM t_condition WHERE CatalogName = ?;",
                                     L"delete from t_condition in DeleteDbConditionInfo", bindName);
  return presetDeleted && conditionsDeleted ? S_OK : E_FAIL;
}
