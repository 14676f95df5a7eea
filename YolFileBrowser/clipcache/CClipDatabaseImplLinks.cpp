// Preset numbers, clip lookups and the links between presets and clips.

#include <unordered_set>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/store/GuidText.h"

// The answer has three values, and the two callers below depend on the difference: S_OK for a
// registered GUID, S_FALSE when the query ran to its end and found none, E_FAIL when it could not
// be prepared or finished. catalogId may be null when only the presence matters; it is written for
// S_OK alone.
HRESULT CClipDatabaseImpl::LookUpCatalogId(const GUID& guid, INT* catalogId) {
  constexpr wchar_t kWhat[] = L"select from t_catalog_id in GetCatalogId";
  const SqliteStatement statement =
      PrepareClipCacheStatement(db_, "SELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = ?;", log_, kWhat);
  if (!statement) return E_FAIL;
  BindClipCacheText(statement.get(), 1, FormatGuidText(guid));
  bool found = false;
  const bool done = ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
    // The callback returns nothing that could end the walk, so rows after the first are passed
    // over here.
    if (found) return;
    found = true;
    if (catalogId) *catalogId = sqlite3_column_int(row, 0);
  });
  if (found) return S_OK;
  return done ? S_FALSE : E_FAIL;
}

// Folds S_FALSE into E_FAIL: this caller needs a number, and an unregistered GUID has none to
// give.
HRESULT CClipDatabaseImpl::GetCatalogId(const GUID& guid, INT* catalogId) {
  return LookUpCatalogId(guid, catalogId) == S_OK ? S_OK : E_FAIL;
}

HRESULT CClipDatabaseImpl::RegisterCatalogId(const GUID& guid) {
  // A preset whose lookup failed may well be registered.
  if (LookUpCatalogId(guid, nullptr) != S_FALSE) return S_OK;
  constexpr wchar_t kWhat[] = L"insert into t_catalog_id in RegisterCatalogId";
  const SqliteStatement statement =
      PrepareClipCacheStatement(db_, "INSERT INTO t_catalog_id (CatalogGuid) VALUES (?);", log_, kWhat);
  if (!statement) return E_FAIL;
  BindClipCacheText(statement.get(), 1, FormatGuidText(guid));
  return StepClipCacheStatement(statement.get(), log_, kWhat) == SQLITE_DONE ? S_OK : E_FAIL;
}

SqliteStatement CClipDatabaseImpl::PrepareClipLookup() {
  // The identity rule of the in-memory matching: the path compared without
  // regard to case, the lowest number among equals.
  return PrepareClipCacheStatement(
      db_, "SELECT ClipId FROM t_clip WHERE CheckSum = ? AND ProjectPath = ? COLLATE CLIPPATH ORDER BY ClipId LIMIT 1;",
      log_, L"select from t_clip in GetClipId");
}

// Leaves the statement reset and its bindings cleared whatever the step returned, so that one
// prepared lookup can serve one clip after another. clipId is written for S_OK alone; S_FALSE
// means the clip is not stored.
HRESULT CClipDatabaseImpl::GetClipId(IYolClipInfo* clip, sqlite3_stmt* lookup, INT* clipId) {
  if (!lookup) return E_FAIL;
  sqlite3_bind_int(lookup, 1, clip->GetCheckSum());
  const LPCWSTR path = clip->GetProjectPath();
  BindClipCacheText(lookup, 2, path ? path : L"");
  const int result = StepWithBusyRetry(lookup);
  // The number has to be read before the reset below, which ends the row.
  if (result == SQLITE_ROW) *clipId = sqlite3_column_int(lookup, 0);
  sqlite3_clear_bindings(lookup);
  sqlite3_reset(lookup);
  if (result == SQLITE_ROW) return S_OK;
  if (result == SQLITE_DONE) return S_FALSE;
  constexpr wchar_t kWhat[] = L"select from t_clip in GetClipId";
  if (result == SQLITE_BUSY)
    log_.Error(L"SQL exec timeout (%s)", kWhat);
  else
    log_.Error(L"SQL exec error : %d (%s)", result, kWhat);
  return E_FAIL;
}

HRESULT CClipDatabaseImpl::FindClipId(IYolClipInfo* clip, INT* clipId) {
  if (!clip || !clipId) return E_POINTER;
  const SqliteStatement lookup = PrepareClipLookup();
  return GetClipId(clip, lookup.get(), clipId);
}

// Changes the preset's links by difference. With links 1, 2, 3 and clipIds 2, 3, 4, 4, the set
// holds 2, 3, 4; reading the links erases 2 and 3 from it and puts 1 into stale. So 1 is unlinked
// and 4 is inserted once. With addOnly, 1 stays linked.
HRESULT CClipDatabaseImpl::UpdateClipCache(INT catalogId, const std::vector<INT>& clipIds, bool addOnly) {
  std::unordered_set<INT> wanted(clipIds.begin(), clipIds.end());
  std::vector<INT> stale;
  {
    constexpr wchar_t kWhat[] = L"select from t_clip_cache in UpdateClipCache";
    const SqliteStatement statement =
        PrepareClipCacheStatement(db_, "SELECT ClipId FROM t_clip_cache WHERE CatalogId = ?;", log_, kWhat);
    if (!statement) return E_FAIL;
    sqlite3_bind_int(statement.get(), 1, catalogId);
    // Without the present links every wanted link would be inserted again.
    if (!ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
          const INT clipId = sqlite3_column_int(row, 0);
          if (wanted.erase(clipId) == 0) stale.push_back(clipId);
        }))
      return E_FAIL;
  }
  bool complete = true;
  if (!addOnly) {
    constexpr wchar_t kWhat[] = L"delete from t_clip_cache in UpdateClipCache";
    const SqliteStatement remove =
        PrepareClipCacheStatement(db_, "DELETE FROM t_clip_cache WHERE CatalogId = ? AND ClipId = ?;", log_, kWhat);
    if (!remove) return E_FAIL;
    for (const INT clipId : stale) {
      sqlite3_bind_int(remove.get(), 1, catalogId);
      sqlite3_bind_int(remove.get(), 2, clipId);
      // The &= evaluates its right side even after a failure, so one refused row does not keep the
      // others from being tried.
      complete &= StepClipCacheStatement(remove.get(), log_, kWhat) == SQLITE_DONE;
    }
    // The stale clips are handed on only after the deletes of their links have run.
    complete &= SUCCEEDED(CleanDeleteClip(stale));
  }
  constexpr wchar_t kWhat[] = L"insert into t_clip_cache in UpdateClipCache";
  const SqliteStatement insert =
      PrepareClipCacheStatement(db_, "INSERT INTO t_clip_cache (CatalogId, ClipId) VALUES (?,?);", log_, kWhat);
  if (!insert) return E_FAIL;
  // What is left in wanted had no link yet. The set has no order, so neither have the new rows.
  for (const INT clipId : wanted) {
    sqlite3_bind_int(insert.get(), 1, catalogId);
    sqlite3_bind_int(insert.get(), 2, clipId);
    complete &= StepClipCacheStatement(insert.get(), log_, kWhat) == SQLITE_DONE;
  }
  return complete ? S_OK : E_FAIL;
}
