// Preset numbers, clip lookups and the links between presets and clips.

#include <unordered_set>

#include "YolFileBrowser/CClipDatabaseImpl.h"
#include "YolFileBrowser/ClipCacheSql.h"
#include "YolFileBrowser/GuidText.h"

// Looks up a preset's number by its GUID. The catalogId pointer may be null, which is how
// RegisterCatalogId uses this as a mere test for existence. E_FAIL stands both for an unknown GUID
// and for a statement that could not be prepared.
HRESULT CClipDatabaseImpl::GetCatalogId(const GUID& guid, INT* catalogId) {
  constexpr wchar_t kWhat[] = L"select from t_catalog_id in GetCatalogId";
  const SqliteStatement statement =
      PrepareClipCacheStatement(db_, "SELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = ?;", log_, kWhat);
  if (!statement) return E_FAIL;
  // The GUID is matched as text, so this and the insert in RegisterCatalogId must go through the
  // same formatting.
  BindClipCacheText(statement.get(), 1, FormatGuidText(guid));
  bool found = false;
  ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
    // The callback cannot stop the walk, so rows after the first are passed over here.
    if (found) return;
    found = true;
    if (catalogId) *catalogId = sqlite3_column_int(row, 0);
  });
  return found ? S_OK : E_FAIL;
}

// Registering a GUID twice adds no second row. S_OK does not tell whether the insert worked; a
// caller learns that by asking GetCatalogId for the number.
HRESULT CClipDatabaseImpl::RegisterCatalogId(const GUID& guid) {
  if (SUCCEEDED(GetCatalogId(guid, nullptr))) return S_OK;
  constexpr wchar_t kWhat[] = L"insert into t_catalog_id in RegisterCatalogId";
  const SqliteStatement statement =
      PrepareClipCacheStatement(db_, "INSERT INTO t_catalog_id (CatalogGuid) VALUES (?);", log_, kWhat);
  if (!statement) return S_OK;
  BindClipCacheText(statement.get(), 1, FormatGuidText(guid));
  StepClipCacheStatement(statement.get(), log_, kWhat);
  return S_OK;
}

// Has three outcomes: S_OK with the number, S_FALSE when no clip matches, and E_FAIL on an error.
// S_FALSE passes a SUCCEEDED test although clipId was not written, so callers must compare with
// S_OK.
HRESULT CClipDatabaseImpl::FindClipId(IYolClipInfo* clip, INT* clipId) {
  if (!clip || !clipId) return E_POINTER;
  constexpr wchar_t kWhat[] = L"select from t_clip in GetClipId";
  // The identity rule of the in-memory matching: the path compared without
  // regard to case, the lowest number among equals.
  const SqliteStatement statement = PrepareClipCacheStatement(
      db_, "SELECT ClipId FROM t_clip WHERE CheckSum = ? AND ProjectPath = ? COLLATE CLIPPATH ORDER BY ClipId LIMIT 1;",
      log_, kWhat);
  if (!statement) return E_FAIL;
  sqlite3_bind_int(statement.get(), 1, clip->GetCheckSum());
  const LPCWSTR path = clip->GetProjectPath();
  BindClipCacheText(statement.get(), 2, path ? path : L"");
  // The statement is stepped here directly because the result code is needed to tell "no such
  // clip" from an error.
  const int result = StepWithBusyRetry(statement.get());
  if (result == SQLITE_ROW) {
    *clipId = sqlite3_column_int(statement.get(), 0);
    return S_OK;
  }
  if (result == SQLITE_DONE) return S_FALSE;
  if (result == SQLITE_BUSY)
    log_.Error(L"SQL exec timeout (%s)", kWhat);
  else
    log_.Error(L"SQL exec error : %d (%s)", result, kWhat);
  return E_FAIL;
}

// Brings a preset's links in line with clipIds by working out the difference first. With links to
// 1, 2 and 3 stored and 2, 3 and 4 given, wanted shrinks to 4 and stale becomes 1: clip 4 is
// linked and clip 1 unlinked. With addOnly, clip 1 keeps its link. Duplicates in clipIds collapse
// in the set.
HRESULT CClipDatabaseImpl::UpdateClipCache(INT catalogId, const std::vector<INT>& clipIds, bool addOnly) {
  std::unordered_set<INT> wanted(clipIds.begin(), clipIds.end());
  std::vector<INT> stale;
  {
    constexpr wchar_t kWhat[] = L"select from t_clip_cache in UpdateClipCache";
    const SqliteStatement statement =
        PrepareClipCacheStatement(db_, "SELECT ClipId FROM t_clip_cache WHERE CatalogId = ?;", log_, kWhat);
    if (statement) {
      sqlite3_bind_int(statement.get(), 1, catalogId);
      ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
        const INT clipId = sqlite3_column_int(row, 0);
        // Erasing a clip that is already linked keeps it from being inserted again; when there was
        // nothing to erase, the stored link is no longer wanted.
        if (wanted.erase(clipId) == 0) stale.push_back(clipId);
      });
    }
  }
  if (!addOnly) {
    constexpr wchar_t kWhat[] = L"delete from t_clip_cache in UpdateClipCache";
    const SqliteStatement remove =
        PrepareClipCacheStatement(db_, "DELETE FROM t_clip_cache WHERE CatalogId = ? AND ClipId = ?;", log_, kWhat);
    if (!remove) return E_FAIL;
    // One prepared statement serves every clip, so StepClipCacheStatement has to leave it ready
    // for new values.
    for (const INT clipId : stale) {
      sqlite3_bind_int(remove.get(), 1, catalogId);
      sqlite3_bind_int(remove.get(), 2, clipId);
      StepClipCacheStatement(remove.get(), log_, kWhat);
    }
    // This must follow the deletes: CleanDeleteClip looks for remaining links, and this preset's
    // own would otherwise keep the clips alive.
    CleanDeleteClip(stale);
  }
  constexpr wchar_t kWhat[] = L"insert into t_clip_cache in UpdateClipCache";
  const SqliteStatement insert =
      PrepareClipCacheStatement(db_, "INSERT INTO t_clip_cache (CatalogId, ClipId) VALUES (?,?);", log_, kWhat);
  if (!insert) return E_FAIL;
  for (const INT clipId : wanted) {
    sqlite3_bind_int(insert.get(), 1, catalogId);
    sqlite3_bind_int(insert.get(), 2, clipId);
    StepClipCacheStatement(insert.get(), log_, kWhat);
  }
  return S_OK;
}

// Deletes those of the given clips that no preset links to any more. All of them start out as
// unlinked, and each one still found in t_clip_cache is struck off.
HRESULT CClipDatabaseImpl::CleanDeleteClip(const std::vector<INT>& clipIds) {
  std::unordered_set<INT> unlinked(clipIds.begin(), clipIds.end());
  // The batches index into this fixed copy, because unlinked shrinks while they run.
  const std::vector<INT> ids(unlinked.begin(), unlinked.end());
  // The work goes in batches because SQLite limits how many parameters one statement can bind.
  ForEachClipCacheBatch(ids.size(), [&](std::size_t start, std::size_t count) {
    constexpr wchar_t kWhat[] = L"select from t_clip_cache in CleanDeleteClip";
    const std::string sql =
        MakeClipCacheInList("SELECT ClipId FROM t_clip_cache WHERE ClipId IN (", start, ids.size(), ");");
    const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
    if (!statement) return;
    // Parameters count from 1 within each batch: with start at 100, ids[100] is bound to parameter
    // 1.
    for (std::size_t i = 0; i < count; ++i) sqlite3_bind_int(statement.get(), static_cast<int>(i) + 1, ids[start + i]);
    ForEachClipCacheRow(statement.get(), log_, kWhat,
                        [&](sqlite3_stmt* row) { unlinked.erase(sqlite3_column_int(row, 0)); });
  });
  if (unlinked.empty()) return S_OK;
  return DeleteClipFromRelatedTables(std::vector<INT>(unlinked.begin(), unlinked.end()));
}

// Removes the clips' rows from the clip table and the tables that hold their details. Links in
// t_clip_cache are not touched, so the caller must have removed them before. A table whose
// statement cannot be prepared is passed over and the others are still cleared.
HRESULT CClipDatabaseImpl::DeleteClipFromRelatedTables(const std::vector<INT>& clipIds) {
  static constexpr const char* kDeletes[] = {"DELETE FROM t_clip WHERE ClipId IN (",
                                             "DELETE FROM t_clipcopy WHERE ClipId IN (",
                                             "DELETE FROM t_channel_movie WHERE ClipId IN (",
                                             "DELETE FROM t_chapter WHERE ClipId IN (",
                                             "DELETE FROM t_inout WHERE ClipId IN (",
                                             "DELETE FROM t_tagtext WHERE ClipId IN (",
                                             "DELETE FROM t_medical3 WHERE ClipId IN (",
                                             "DELETE FROM t_dicom WHERE ClipId IN (",
                                             "DELETE FROM t_dicom_scheduled_procedure_step_sequence WHERE ClipId IN ("};
  ForEachClipCacheBatch(clipIds.size(), [&](std::size_t start, std::size_t count) {
    for (const char* prefix : kDeletes) {
      constexpr wchar_t kWhat[] = L"delete from in DeleteClipFromRelatedTables";
      const std::string sql = MakeClipCacheInList(prefix, start, clipIds.size(), ");");
      const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
      if (!statement) continue;
      for (std::size_t i = 0; i < count; ++i)
        sqlite3_bind_int(statement.get(), static_cast<int>(i) + 1, clipIds[start + i]);
      StepClipCacheStatement(statement.get(), log_, kWhat);
    }
  });
  return S_OK;
}
