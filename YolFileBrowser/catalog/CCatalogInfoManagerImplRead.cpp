/*
 * Reads presets back from t_catalog, t_folder and t_condition and rebuilds them as objects. Both
 * LoadDbCatalogInfo overloads first pick names by kind and then leave the work to GetCatalogInfo,
 * which makes the preset from its t_catalog row, lets LoadDbConditionInfo add the search
 * conditions and last attaches the folder setting. Two keys tie the tables together: conditions
 * are found by the preset's name, the folder by its GUID. A missing t_catalog row fails the read,
 * whereas conditions or a folder that cannot be read merely leave the preset without them.
 */
#include <cstring>

#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"
#include "YolFileBrowser/catalog/CatalogKind.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/store/CByteBuffer.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/store/GuidText.h"
#include "platform/crypto/Base64.h"
#include "platform/text/Utf.h"

using platform::ComPtr;

namespace {

// Binds parameters 1 to 3, so a statement handed in must name type, favourite and smart in that
// order. The columns are compared for equality: a kind without the smart flag binds 0 there and so
// does not match smart presets of the same type.
void BindKind(sqlite3_stmt* statement, INT kind) {
  const CatalogKindColumns columns = SplitCatalogKind(kind);
  sqlite3_bind_int(statement, 1, columns.type);
  sqlite3_bind_int(statement, 2, columns.favorite);
  sqlite3_bind_int(statement, 3, columns.smart);
}

// The decimal number at the front of the field, as the creation date's
// fixed positions are read: no further checks.
WORD LeadingNumber(std::wstring_view field) {
  // Stops at the first character that is not a digit: "07" gives 7, "5:" gives 5, and an empty
  // field gives 0. CreationDate passes at most four characters, so the value stays within 9999 and
  // fits a WORD.
  unsigned value = 0;
  for (wchar_t c : field) {
    if (c < L'0' || c > L'9') break;
    value = value * 10 + static_cast<unsigned>(c - L'0');
  }
  return static_cast<WORD>(value);
}

// All zero unless the text has the 19 characters of a date text.
SYSTEMTIME CreationDate(const std::wstring& text) {
  SYSTEMTIME date{};
  // The length test also keeps the substr calls below in range, as the last field ends with
  // character 19.
  if (text.size() != 19) return date;
  const std::wstring_view view(text);
  // The separators between the fields are skipped unread: "2021-03-05 07:08:09" gives year 2021,
  // month 3, day 5, hour 7, minute 8 and second 9. The weekday and the milliseconds stay zero.
  date.wYear = LeadingNumber(view.substr(0, 4));
  date.wMonth = LeadingNumber(view.substr(5, 2));
  date.wDay = LeadingNumber(view.substr(8, 2));
  date.wHour = LeadingNumber(view.substr(11, 2));
  date.wMinute = LeadingNumber(view.substr(14, 2));
  date.wSecond = LeadingNumber(view.substr(17, 2));
  return date;
}

}  // namespace

// Returns 0 for a kind with no presets and equally when the query fails, so a caller cannot tell
// the two apart by the result.
ULONG CCatalogInfoManagerImpl::LoadDbCatalogInfoCount(INT kind) {
  constexpr const wchar_t* kPhrase = L"select from t_catalog in LoadDbCatalogInfoCount";
  SqliteStatement statement = PrepareClipCacheStatement(
      db_,
      "SELECT COUNT(CatalogName) FROM t_catalog WHERE CatalogType = ? AND CatalogTypeFavorite = ? AND "
      "CatalogTypeSmart = ?;",
      log_, kPhrase);
  if (!statement) return 0;
  BindKind(statement.get(), kind);
  ULONG count = 0;
  if (!ForEachClipCacheRow(statement.get(), log_, kPhrase,
                           [&](sqlite3_stmt* row) { count = static_cast<ULONG>(sqlite3_column_int64(row, 0)); }))
    return 0;
  return count;
}

namespace {

constexpr const char* kNamesByKind =
    "SELECT CatalogName FROM t_catalog WHERE CatalogType = ? AND CatalogTypeFavorite = ? AND CatalogTypeSmart = ? "
    "ORDER BY OrderIndex;";

}  // namespace

// The index counts from 0 within the kind, in OrderIndex order. SQLite sorts NULL before numbers,
// so presets stored without an OrderIndex come first, in no set order among themselves. An index
// past the last row gives E_FAIL.
HRESULT CCatalogInfoManagerImpl::LoadDbCatalogInfo(IYolCatalogInfo** preset, INT kind, ULONG index) {
  constexpr const wchar_t* kPhrase = L"select from t_catalog in LoadDbCatalogInfo by index";
  SqliteStatement statement = PrepareClipCacheStatement(db_, kNamesByKind, log_, kPhrase);
  if (!statement) return E_FAIL;
  BindKind(statement.get(), kind);
  std::wstring name;
  bool found = false;
  ULONG row = 0;
  (void)ForEachClipCacheRow(statement.get(), log_, kPhrase, [&](sqlite3_stmt* current) {
    // With index 2 the rows see 0, 1 and 2, and the third gives the name. Once it is found, row++
    // is no longer reached and the remaining rows pass unused.
    if (!found && row++ == index) {
      name = ClipCacheColumnText(current, 0);
      found = true;
    }
  });
  // Releases the finished name query before GetCatalogInfo prepares its own statements.
  statement.reset();
  if (!found) return E_FAIL;
  return GetCatalogInfo(name.c_str(), preset);
}

// Appends to presets without clearing it and returns S_OK even when nothing could be read, so the
// list itself is the only result.
HRESULT CCatalogInfoManagerImpl::LoadDbCatalogInfo(std::vector<ComPtr<IYolCatalogInfo>>& presets, INT kind) {
  constexpr const wchar_t* kPhrase = L"select from t_catalog in LoadDbCatalogInfo by type";
  // The names are collected first, so that this query is closed at the end of the block before
  // GetCatalogInfo runs its own for each name.
  std::vector<std::wstring> names;
  {
    SqliteStatement statement = PrepareClipCacheStatement(db_, kNamesByKind, log_, kPhrase);
    if (!statement) return S_OK;
    BindKind(statement.get(), kind);
    // The presets read before a failure are listed.
    (void)ForEachClipCacheRow(statement.get(), log_, kPhrase,
                              [&](sqlite3_stmt* row) { names.push_back(ClipCacheColumnText(row, 0)); });
  }
  for (const std::wstring& name : names) {
    ComPtr<IYolCatalogInfo> preset;
    // A preset that cannot be built is left out, and the others keep their order.
    if (SUCCEEDED(GetCatalogInfo(name.c_str(), preset.ReleaseAndGetAddressOf()))) presets.push_back(preset);
  }
  return S_OK;
}

// The name is compared with SQLite's default collation, so letter case counts, and CatalogName is
// UNIQUE, so at most one row answers. On success the caller owns the reference that Detach gives
// up.
HRESULT CCatalogInfoManagerImpl::GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** out) {
  if (!name || !out) return E_POINTER;
  ComPtr<IYolCatalogInfo> preset;
  {
    constexpr const wchar_t* kPhrase = L"select from t_catalog in GetCatalogInfo";
    SqliteStatement statement = PrepareClipCacheStatement(
        db_,
        "SELECT CatalogName, CatalogGuid, CatalogType, CatalogTypeFavorite, CatalogTypeSmart, ParseDone, CreateDate "
        "FROM t_catalog WHERE CatalogName = ?;",
        log_, kPhrase);
    if (!statement) return E_FAIL;
    BindClipCacheText(statement.get(), 1, name);
    (void)ForEachClipCacheRow(statement.get(), log_, kPhrase, [&](sqlite3_stmt* row) {
      const INT kind =
          JoinCatalogKind(sqlite3_column_int(row, 2), sqlite3_column_int(row, 3), sqlite3_column_int(row, 4));
      // Rows stored before the CreateDate column was added hold NULL there; such a preset is
      // created with no date rather than an all-zero one.
      const bool dated = sqlite3_column_type(row, 6) != SQLITE_NULL;
      const SYSTEMTIME date = CreationDate(ClipCacheColumnText(row, 6));
      const std::wstring storedName = ClipCacheColumnText(row, 0);
      if (FAILED(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), storedName.c_str(), kind, dated ? &date : nullptr,
                                   store_)))
        return;
      // Has to happen before the folder query below, which looks up t_folder by the preset's GUID.
      // A text that does not parse is passed over without failing the preset.
      if (const auto guid = ParseGuidText(ClipCacheColumnText(row, 1))) (void)preset->SetCatalogGuid(&*guid);
      preset->SetParseDone(sqlite3_column_int(row, 5));
      // A preset whose conditions cannot be read is listed without them.
      (void)LoadDbConditionInfo(preset.Get());
    });
  }
  // Still null when no row had the name or the object could not be created.
  if (!preset) return E_FAIL;

  constexpr const wchar_t* kPhrase = L"select from t_folder in GetCatalogInfo";
  SqliteStatement statement = PrepareClipCacheStatement(
      db_,
      "SELECT ImporterName, ImporterGuid, FolderPath, SearchSubFolder, UserName, Password, UserEncryptionPassword, "
      "AnalysisPluginName FROM t_folder WHERE CatalogGuid = ?;",
      log_, kPhrase);
  if (statement) {
    // A smart preset carries the GUID of its base, so this finds the base's folder row.
    // CatalogGuid is UNIQUE in t_folder, which limits the result to one row.
    BindClipCacheText(statement.get(), 1, FormatGuidText(*preset->GetCatalogGuid()));
    // A preset whose folder cannot be read is listed without it.
    (void)ForEachClipCacheRow(statement.get(), log_, kPhrase, [&](sqlite3_stmt* row) {
      ComPtr<IYolWatchFolderSetting> setting;
      if (FAILED(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()))) return;
      // The first failure is carried in hr: the later setters that return a result are skipped and
      // the setting is not attached, so the preset does not get a half-filled folder. An importer
      // GUID that does not parse is passed over and is no failure.
      HRESULT hr = setting->SetImporterName(ClipCacheColumnText(row, 0).c_str());
      if (const auto importer = ParseGuidText(ClipCacheColumnText(row, 1)); importer && SUCCEEDED(hr))
        hr = setting->SetImporterGuid(&*importer);
      if (SUCCEEDED(hr)) hr = setting->SetFolderPath(ClipCacheColumnText(row, 2).c_str());
      setting->SetSearchSubFolder(sqlite3_column_int(row, 3));
      // A password that does not decipher reads as empty.
      if (SUCCEEDED(hr))
        hr = setting->SetUserNamePassword(ClipCacheColumnText(row, 4).c_str(),
                                          Decipher(ClipCacheColumnText(row, 5)).value_or(L"").c_str());
      if (SUCCEEDED(hr))
        hr = setting->SetUserEncryptionPassword(Decipher(ClipCacheColumnText(row, 6)).value_or(L"").c_str());
      if (SUCCEEDED(hr)) hr = setting->SetAnalysisPluginName(ClipCacheColumnText(row, 7).c_str());
      if (SUCCEEDED(hr)) hr = preset->SetWatchFolderSetting(setting.Get());
      if (FAILED(hr)) log_.Warn(L"a stored folder setting could not be taken and is left out");
    });
  }
  *out = preset.Detach();
  return S_OK;
}

// Finds the rows by the preset's name, so the name must already be set. Once the preset is known
// to take conditions, the result is S_OK even if rows had to be left out.
HRESULT CCatalogInfoManagerImpl::LoadDbConditionInfo(IYolCatalogInfo* preset) {
  const auto conditions = platform::QueryAs<IYolCatalogInfoCondition>(preset);
  if (!conditions) return E_NOINTERFACE;
  constexpr const wchar_t* kPhrase = L"select from t_condition in LoadDbConditionInfo";
  SqliteStatement statement = PrepareClipCacheStatement(
      db_, "SELECT ConditionGuid, ConditionData FROM t_condition WHERE CatalogName = ?;", log_, kPhrase);
  if (!statement) return S_OK;
  BindClipCacheText(statement.get(), 1, preset->GetCatalogName());
  (void)ForEachClipCacheRow(statement.get(), log_, kPhrase, [&](sqlite3_stmt* row) {
    const auto guid = ParseGuidText(ClipCacheColumnText(row, 0));
    std::wstring stored = ClipCacheColumnText(row, 1);
    // Rows of earlier versions hold the plain Base64.
    if (stored.starts_with(kEncipheredConditionMark)) {
      // Cuts off the mark that SaveDbConditionInfo put in front. An empty result counts as a
      // failure too, because that method marks only non-empty data.
      std::optional<std::wstring> plain = Decipher(stored.substr(kEncipheredConditionMark.size()));
      if (!plain || plain->empty()) {
        log_.Warn(L"a stored search condition could not be deciphered and is left out");
        return;
      }
      stored = std::move(*plain);
    }
    const auto bytes = platform::crypto::Base64Decode(platform::WideToUtf8(stored));
    ComPtr<IByteBuffer> data;
    // A row whose GUID or Base64 does not parse is dropped without a log line here, and the rows
    // after it are still read.
    if (!guid || !bytes || FAILED(CreateByteBuffer(data.ReleaseAndGetAddressOf(), static_cast<ULONG>(bytes->size()))))
      return;
    // Empty data leaves a zero-length buffer. The copy is then skipped because memcpy may not be
    // given a null pointer, even for zero bytes.
    if (!bytes->empty()) std::memcpy(data->GetData(), bytes->data(), bytes->size());
    if (FAILED(conditions->AddCondition(std::make_shared<IYolCatalogInfoCondition::FINDER_CONDITION_INFO>(
            IYolCatalogInfoCondition::FINDER_CONDITION_INFO{*guid, data}))))
      log_.Warn(L"a stored search condition could not be taken and is left out");
  });
  return S_OK;
}
