// Deleting clips and presets from the clip cache. The file has no foreign
// keys, so every deletion names each table that refers to a clip; a clip
// is never left with rows, or links of any preset, that outlive it.

#include <unordered_map>
#include <unordered_set>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/clipcache/ClipIdentity.h"
#include "platform/text/Utf.h"

namespace {

// The tables that hold rows of a clip, in the order they are deleted from.
constexpr const char* kClipTables[] = {"t_clip",     "t_clipcopy", "t_channel_movie",
                                       "t_chapter",  "t_inout",    "t_tagtext",
                                       "t_medical3", "t_dicom",    "t_dicom_scheduled_procedure_step_sequence"};

// Runs "DELETE FROM <table> WHERE ClipId IN (<batch>);" over the batch of
// ids starting at start; true when it ran to its end.
[[nodiscard]] bool DeleteBatch(sqlite3* db, const char* table, const std::vector<INT>& ids, std::size_t start,
                               std::size_t count, const CJovLog& log, const char* operation) {
  const std::wstring what = platform::Utf8ToWide(std::string("delete from ") + table + " in " + operation);
  const std::string sql =
      MakeClipCacheInList(std::string("DELETE FROM ") + table + " WHERE ClipId IN (", start, ids.size(), ");");
  const SqliteStatement statement = PrepareClipCacheStatement(db, sql.c_str(), log, what.c_str());
  if (!statement) return false;
  for (std::size_t i = 0; i < count; ++i) sqlite3_bind_int(statement.get(), static_cast<int>(i) + 1, ids[start + i]);
  return StepClipCacheStatement(statement.get(), log, what.c_str()) == SQLITE_DONE;
}

}  // namespace

// Leaves t_clip_cache alone, so callers must pass only clips without links: CleanDeleteClip checks
// for that first, and DeleteCatalogId has the links removed beforehand.
HRESULT CClipDatabaseImpl::DeleteClipFromRelatedTables(const std::vector<INT>& clipIds) {
  bool complete = true;
  ForEachClipCacheBatch(clipIds.size(), [&](std::size_t start, std::size_t count) {
    // The &= evaluates DeleteBatch even after an earlier failure, so the remaining tables are
    // still tried. The result is then E_FAIL, and undoing the partial deletion is up to the
    // caller's transaction.
    for (const char* table : kClipTables)
      complete &= DeleteBatch(db_, table, clipIds, start, count, log_, "DeleteClipFromRelatedTables");
  });
  return complete ? S_OK : E_FAIL;
}

HRESULT CClipDatabaseImpl::CleanDeleteClip(const std::vector<INT>& clipIds) {
  // Duplicates are dropped before batching; otherwise one number could fall into two batches and
  // be listed for deletion twice. The copy into a vector gives the positions that the batches
  // need.
  const std::unordered_set<INT> unique(clipIds.begin(), clipIds.end());
  const std::vector<INT> ids(unique.begin(), unique.end());
  std::vector<INT> unlinked;
  bool complete = true;
  ForEachClipCacheBatch(ids.size(), [&](std::size_t start, std::size_t count) {
    constexpr wchar_t kWhat[] = L"select from t_clip_cache in CleanDeleteClip";
    const std::string sql =
        MakeClipCacheInList("SELECT ClipId FROM t_clip_cache WHERE ClipId IN (", start, ids.size(), ");");
    const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
    // Starts as the whole batch, and each link row strikes its clip out, so what remains has no
    // link. With 4, 7 and 9 in the batch and two rows for 7, the second erase does nothing and 4
    // and 9 remain.
    std::unordered_set<INT> batch(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                  ids.begin() + static_cast<std::ptrdiff_t>(start + count));
    if (statement) {
      for (std::size_t i = 0; i < count; ++i)
        sqlite3_bind_int(statement.get(), static_cast<int>(i) + 1, ids[start + i]);
      // A clip whose links could not be read may well be linked: it stays.
      if (ForEachClipCacheRow(statement.get(), log_, kWhat,
                              [&](sqlite3_stmt* row) { batch.erase(sqlite3_column_int(row, 0)); })) {
        unlinked.insert(unlinked.end(), batch.begin(), batch.end());
        // Leaves only this batch's lambda, passing over the failure mark below, which is reached
        // when the statement did not prepare or its rows could not all be read.
        return;
      }
    }
    complete = false;
  });
  // Clips from batches that were read in full are deleted even when another batch failed; the call
  // then still reports E_FAIL.
  if (!unlinked.empty() && FAILED(DeleteClipFromRelatedTables(unlinked))) complete = false;
  return complete ? S_OK : E_FAIL;
}

HRESULT CClipDatabaseImpl::DeleteClipInfoList(const GUID& guid, const ClipInfoList& clips) {
  // The preset serves only as a gate here: its number is not needed, hence the null, and the
  // deletion below covers the links of every preset.
  if (const HRESULT hr = GetCatalogId(guid, nullptr); FAILED(hr)) return hr;

  // Groups the stored rows by checksum, which alone does not identify a clip: rows with different
  // project paths can share one entry, and the path decides later.
  std::unordered_map<LONG, std::vector<CLIP_UNIQUE_INFO>> stored(clips.size() * 2);
  bool complete = true;
  ForEachClipCacheBatch(clips.size(), [&](std::size_t start, std::size_t count) {
    constexpr wchar_t kWhat[] = L"select from t_clip in DeleteClipInfoList";
    // The query narrows by checksum only. Two listed clips with the same checksum in different
    // batches fetch the same rows twice, so an entry can hold a clip number more than once.
    const std::string sql = MakeClipCacheInList("SELECT ClipId, CheckSum, ProjectPath FROM t_clip WHERE CheckSum IN (",
                                                start, clips.size(), ") ORDER BY ClipId;");
    const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
    if (!statement) {
      complete = false;
      return;
    }
    for (std::size_t i = 0; i < count; ++i)
      sqlite3_bind_int(statement.get(), static_cast<int>(i) + 1, clips[start + i]->GetCheckSum());
    complete &= ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
      const LONG checkSum = sqlite3_column_int(row, 1);
      stored[checkSum].push_back({sqlite3_column_int(row, 0), checkSum, ClipCacheColumnText(row, 2)});
    });
  });

  // Every stored row of a listed clip's identity, each once.
  std::vector<INT> ids;
  std::unordered_set<INT> listed;
  for (const auto& clip : clips) {
    const auto found = stored.find(clip->GetCheckSum());
    if (found == stored.end()) continue;
    // A clip without a project path is compared as one with an empty path, the same rule GetClipId
    // follows when it binds the path.
    const LPCWSTR path = clip->GetProjectPath();
    // The path is tested first, so only matching rows enter the set. If clip 12 was fetched twice,
    // the first insert succeeds and adds it to ids, and the second reports it as present and is
    // skipped.
    for (const CLIP_UNIQUE_INFO& entry : found->second)
      if (ClipPathsEqual(entry.projectPath, path ? path : L"") && listed.insert(entry.clipId).second)
        ids.push_back(entry.clipId);
  }

  ForEachClipCacheBatch(ids.size(), [&](std::size_t start, std::size_t count) {
    for (const char* table : kClipTables)
      complete &= DeleteBatch(db_, table, ids, start, count, log_, "DeleteClipInfoList");
    // The links of every preset: a link left to a deleted clip would name
    // nothing, or a clip stored later under the same number.
    complete &= DeleteBatch(db_, "t_clip_cache", ids, start, count, log_, "DeleteClipInfoList");
  });
  return complete ? S_OK : E_FAIL;
}

HRESULT CClipDatabaseImpl::DeleteCatalogId(const GUID& guid) {
  INT catalogId = 0;
  const HRESULT found = LookUpCatalogId(guid, &catalogId);
  // Passes on S_FALSE for an unknown preset and E_FAIL for a failed lookup, both before anything
  // is written.
  if (found != S_OK) return found;
  constexpr wchar_t kWhat[] = L"delete from t_catalog_id in DeleteCatalogId";
  const SqliteStatement statement =
      PrepareClipCacheStatement(db_, "DELETE FROM t_catalog_id WHERE CatalogId = ?;", log_, kWhat);
  if (!statement) return E_FAIL;
  sqlite3_bind_int(statement.get(), 1, catalogId);
  // From here on an early return leaves the earlier deletions done within the caller's
  // transaction, which has to be rolled back on E_FAIL.
  if (StepClipCacheStatement(statement.get(), log_, kWhat) != SQLITE_DONE) return E_FAIL;
  std::vector<INT> ids;
  // This call fills ids while the links still exist and then removes them. Only afterwards may the
  // clips themselves go, since the list could not be rebuilt from the links.
  if (const HRESULT hr = DeleteClipCache(catalogId, ids); FAILED(hr)) return hr;
  return DeleteClipFromRelatedTables(ids);
}

HRESULT CClipDatabaseImpl::DeleteClipCache(INT catalogId, std::vector<INT>& clipIds) {
  {
    constexpr wchar_t kWhat[] = L"select from t_clip_cache in DeleteClipCache";
    // The select must run before the delete below, which removes the rows it reads. If preset 3
    // links clips 10 and 11 and preset 5 links 11, deleting preset 3 lists only 10, and clip 11
    // stays for preset 5.
    const SqliteStatement statement = PrepareClipCacheStatement(
        db_,
        "SELECT DISTINCT ClipId FROM t_clip_cache AS link WHERE CatalogId = ? AND NOT EXISTS "
        "(SELECT 1 FROM t_clip_cache AS other WHERE other.ClipId = link.ClipId AND other.CatalogId <> ?);",
        log_, kWhat);
    if (!statement) return E_FAIL;
    sqlite3_bind_int(statement.get(), 1, catalogId);
    sqlite3_bind_int(statement.get(), 2, catalogId);
    // When reading breaks off, clipIds may hold part of the list; the function then returns before
    // any link is deleted.
    if (!ForEachClipCacheRow(statement.get(), log_, kWhat,
                             [&](sqlite3_stmt* row) { clipIds.push_back(sqlite3_column_int(row, 0)); }))
      return E_FAIL;
  }
  constexpr wchar_t kWhat[] = L"delete from t_clip_cache in DeleteClipCache";
  const SqliteStatement statement =
      PrepareClipCacheStatement(db_, "DELETE FROM t_clip_cache WHERE CatalogId = ?;", log_, kWhat);
  if (!statement) return E_FAIL;
  sqlite3_bind_int(statement.get(), 1, catalogId);
  return StepClipCacheStatement(statement.get(), log_, kWhat) == SQLITE_DONE ? S_OK : E_FAIL;
}
