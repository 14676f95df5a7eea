// Bringing a stored clip's user and scene chapters and its user in/out
// ranges to the state of the clip record. A stored row stays when a wanted
// item equals it in every stored field; each other row is deleted by its
// row number, so a row equal to a kept one, or one holding NULL, is deleted
// alone and exactly; the wanted items left over are inserted. Re-saving an
// unchanged clip writes nothing.

#include <algorithm>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"

using platform::ComPtr;

namespace {

// Takes the first item equal to stored off wanted; false when none is.
template <typename Item>
bool TakeEqual(std::vector<Item>& wanted, const Item& stored) {
  // One call removes one item, so duplicates pair off one to one. With wanted A, A, B and stored
  // rows A, A, A, the first two rows each take an A, the third finds none and becomes stale, and B
  // is left to insert.
  const auto found = std::find(wanted.begin(), wanted.end(), stored);
  if (found == wanted.end()) return false;
  wanted.erase(found);
  return true;
}

// Deletes each row by its number; false when one of them failed.
[[nodiscard]] bool DeleteRows(sqlite3* db, const char* sql, const std::vector<sqlite3_int64>& rows, const CJovLog& log,
                              const wchar_t* what) {
  if (rows.empty()) return true;
  const SqliteStatement statement = PrepareClipCacheStatement(db, sql, log, what);
  if (!statement) return false;
  bool complete = true;
  for (const sqlite3_int64 row : rows) {
    sqlite3_bind_int64(statement.get(), 1, row);
    // The &= evaluates its right side every time, so a failed delete is remembered while the
    // remaining rows are still tried. The step also resets the statement, which makes the next
    // bind possible.
    complete &= StepClipCacheStatement(statement.get(), log, what) == SQLITE_DONE;
  }
  return complete;
}

}  // namespace

HRESULT CClipDatabaseImpl::UpdateClipChapter(IYolClipInfo* clip) {
  INT clipId = 0;
  const HRESULT found = FindClipId(clip, &clipId);
  // S_FALSE is a success code, so it has to be told apart from S_OK by value. The clip is
  // registered instead, and clipId is not used.
  if (found == S_FALSE) return RegisterMissingClips({ComPtr<IYolClipInfo>(clip)});
  if (found != S_OK) return found;
  // A clip without one of the interfaces keeps the stored chapters of that
  // type: it says nothing about them.
  HRESULT result = S_OK;
  std::vector<CHAPTER_ITEM_INFO> user, scene;
  // A list that is obtained but empty is different from one that cannot be obtained: it deletes
  // all stored chapters of type 1 for this clip.
  if (SUCCEEDED(UserChapterItems(clip, user))) result = UpdateChapterItemImpl(clipId, 1, std::move(user));
  if (SUCCEEDED(SceneChapterItems(clip, scene))) {
    // The scene chapters are written even when the user chapters failed. The first failure is the
    // one returned.
    const HRESULT scenes = UpdateChapterItemImpl(clipId, 2, std::move(scene));
    if (SUCCEEDED(result)) result = scenes;
  }
  return result;
}

// Takes wanted by value because it is used up: matching the stored rows strikes items out of it,
// and what remains is the insert list.
HRESULT CClipDatabaseImpl::UpdateChapterItemImpl(INT clipId, LONG type, std::vector<CHAPTER_ITEM_INFO> wanted) {
  // Row numbers are only gathered while the select runs. The deletes wait until the block below
  // has closed it, so the table does not change under a running read.
  std::vector<sqlite3_int64> stale;
  {
    constexpr wchar_t kWhat[] = L"select from t_chapter in UpdateChapterItemImpl";
    const SqliteStatement select = PrepareClipCacheStatement(
        db_,
        "SELECT rowid, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment FROM t_chapter "
        "WHERE ClipId = ? AND Type = ?;",
        log_, kWhat);
    if (!select) return E_FAIL;
    sqlite3_bind_int(select.get(), 1, clipId);
    sqlite3_bind_int(select.get(), 2, type);
    // A read that breaks off must end the update here. Items whose rows were not reached would
    // still be in wanted, and inserting them would store them twice.
    if (!ForEachClipCacheRow(select.get(), log_, kWhat, [&](sqlite3_stmt* row) {
          CHAPTER_ITEM_INFO stored;
          stored.time = sqlite3_column_int(row, 1);
          stored.stillPath = ClipCacheColumnText(row, 2);
          stored.channel = sqlite3_column_int(row, 3);
          stored.time27MHz = sqlite3_column_int64(row, 4);
          stored.userComment = ClipCacheColumnText(row, 5);
          // Column 0, the row number, takes no part in the comparison and serves only to name the
          // row for deletion.
          if (!TakeEqual(wanted, stored)) stale.push_back(sqlite3_column_int64(row, 0));
        }))
      return E_FAIL;
  }
  if (!DeleteRows(db_, "DELETE FROM t_chapter WHERE rowid = ?;", stale, log_,
                  L"delete from t_chapter in UpdateChapterItemImpl"))
    return E_FAIL;
  if (wanted.empty()) return S_OK;
  constexpr wchar_t kWhat[] = L"insert into t_chapter in UpdateChapterItemImpl";
  // The parameters follow the column order of kChapterInsertSql, with ClipId and Type first, not
  // the order of the select above.
  const SqliteStatement insert = PrepareClipCacheStatement(db_, kChapterInsertSql, log_, kWhat);
  if (!insert) return E_FAIL;
  bool complete = true;
  for (const CHAPTER_ITEM_INFO& item : wanted) {
    // The clip and type are bound again for each item, since StepClipCacheStatement clears the
    // bindings after every step.
    sqlite3_bind_int(insert.get(), 1, clipId);
    sqlite3_bind_int(insert.get(), 2, type);
    sqlite3_bind_int(insert.get(), 3, item.time);
    BindClipCacheText(insert.get(), 4, item.stillPath);
    sqlite3_bind_int(insert.get(), 5, item.channel);
    sqlite3_bind_int64(insert.get(), 6, item.time27MHz);
    BindClipCacheText(insert.get(), 7, item.userComment);
    complete &= StepClipCacheStatement(insert.get(), log_, kWhat) == SQLITE_DONE;
  }
  return complete ? S_OK : E_FAIL;
}

HRESULT CClipDatabaseImpl::UpdateClipInOut(IYolClipInfo* clip) {
  INT clipId = 0;
  const HRESULT found = FindClipId(clip, &clipId);
  if (found == S_FALSE) return RegisterMissingClips({ComPtr<IYolClipInfo>(clip)});
  if (found != S_OK) return found;
  return UpdateUserInOutItem(clip, clipId);
}

HRESULT CClipDatabaseImpl::UpdateUserInOutItem(IYolClipInfo* clip, INT clipId) {
  std::vector<INOUT_ITEM_INFO> wanted;
  // Unlike chapters that cannot be obtained, a failure here is returned to the caller, and it
  // comes before any row is touched. An empty list that succeeds removes all ranges of the clip.
  if (const HRESULT hr = PresetInOutItems(clip, wanted); FAILED(hr)) return hr;
  std::vector<sqlite3_int64> stale;
  {
    constexpr wchar_t kWhat[] = L"select from t_inout in UpdateUserInOutItem";
    const SqliteStatement select = PrepareClipCacheStatement(
        db_,
        "SELECT rowid, InTime, OutTime, In27MHzFromRecordStart, Out27MHzFromRecordStart, InStillPath, OutStillPath, "
        "TrackId, PresetNo, OverlayParam FROM t_inout WHERE ClipId = ?;",
        log_, kWhat);
    if (!select) return E_FAIL;
    sqlite3_bind_int(select.get(), 1, clipId);
    if (!ForEachClipCacheRow(select.get(), log_, kWhat, [&](sqlite3_stmt* row) {
          INOUT_ITEM_INFO stored;
          stored.in = sqlite3_column_int(row, 1);
          stored.out = sqlite3_column_int(row, 2);
          stored.in27MHz = sqlite3_column_int64(row, 3);
          stored.out27MHz = sqlite3_column_int64(row, 4);
          stored.inStillPath = ClipCacheColumnText(row, 5);
          stored.outStillPath = ClipCacheColumnText(row, 6);
          stored.track = sqlite3_column_int(row, 7);
          stored.preset = sqlite3_column_int(row, 8);
          stored.overlay = ClipCacheColumnText(row, 9);
          // No row is changed in place. If a stored range runs from 100 to 200 and the wanted one
          // from 100 to 250, they are unequal: the old row goes to stale and the new range is
          // inserted.
          if (!TakeEqual(wanted, stored)) stale.push_back(sqlite3_column_int64(row, 0));
        }))
      return E_FAIL;
  }
  // A failed delete returns before the inserts. The next call reads the rows afresh and compares
  // again, so it picks up whatever is still different.
  if (!DeleteRows(db_, "DELETE FROM t_inout WHERE rowid = ?;", stale, log_,
                  L"delete from t_inout in UpdateUserInOutItem"))
    return E_FAIL;
  if (wanted.empty()) return S_OK;
  constexpr wchar_t kWhat[] = L"insert into t_inout in UpdateUserInOutItem";
  const SqliteStatement insert = PrepareClipCacheStatement(db_, kInOutInsertSql, log_, kWhat);
  if (!insert) return E_FAIL;
  bool complete = true;
  for (const INOUT_ITEM_INFO& item : wanted) {
    BindInOutItem(insert.get(), clipId, item);
    // One failed insert does not keep the other ranges from being stored, but the call then
    // reports E_FAIL.
    complete &= StepClipCacheStatement(insert.get(), log_, kWhat) == SQLITE_DONE;
  }
  return complete ? S_OK : E_FAIL;
}
