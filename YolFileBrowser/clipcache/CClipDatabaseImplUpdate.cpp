// Writing a user's edits of single fields of stored clips: the label words,
// title, comment, thumbnail paths and poster frame.

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"

using platform::ComPtr;

namespace {

// The statements of one label word; the column is never formatted into SQL.
struct LabelStatements {
  // Reads the word for parameter 1, the clip id. The update takes the new word first and the clip
  // id second.
  const char* select;
  const char* update;
};

constexpr LabelStatements kLabel{"SELECT Label FROM t_clip WHERE ClipId = ?;",
                                 "UPDATE t_clip SET Label = ? WHERE ClipId = ?;"};
constexpr LabelStatements kSpecialLabel{"SELECT SpecialLabel FROM t_clip WHERE ClipId = ?;",
                                        "UPDATE t_clip SET SpecialLabel = ? WHERE ClipId = ?;"};

// The result is empty when the clip lacks the interface, so callers test it before use.
ComPtr<IYolClipAdditionalInfo> AdditionalOf(IYolClipInfo* clip) {
  return platform::QueryAs<IYolClipAdditionalInfo>(clip);
}

// A null pointer becomes an empty text, because constructing a std::wstring from null is
// undefined.
std::wstring Text(LPCWSTR text) { return text ? text : L""; }

}  // namespace

HRESULT CClipDatabaseImpl::RegisterMissingClips(const ClipInfoList& missing) {
  // The updates over a list call this unconditionally after their loop, so an empty list has to
  // succeed without doing anything.
  if (missing.empty()) return S_OK;
  std::vector<INT> ignored;
  return RegisterClipInfo(missing, ignored);
}

// Changes only the bits in mask, by reading each clip's stored word, combining it and writing it
// back. A clip that fails does not stop the others; the failure is kept in written and returned at
// the end.
HRESULT CClipDatabaseImpl::UpdateClipLabel(const ClipInfoList& clips, BOOL set, DWORD mask, LabelWord which) {
  constexpr wchar_t kSelect[] = L"select from t_clip in UpdateClipLabelImpl2";
  constexpr wchar_t kUpdate[] = L"update t_clip in UpdateClipLabelImpl2";
  const LabelStatements& sql = which == LabelWord::SpecialLabel ? kSpecialLabel : kLabel;
  // The three statements are prepared once and reused for every clip, so each pass has to leave
  // them reset.
  const SqliteStatement lookup = PrepareClipLookup();
  const SqliteStatement select = PrepareClipCacheStatement(db_, sql.select, log_, kSelect);
  const SqliteStatement update = PrepareClipCacheStatement(db_, sql.update, log_, kUpdate);
  if (!lookup || !select || !update) return E_FAIL;
  ClipInfoList missing;
  HRESULT written = S_OK;
  for (const auto& clip : clips) {
    INT clipId = 0;
    const HRESULT found = GetClipId(clip.Get(), lookup.get(), &clipId);
    // Clips without a stored row are collected and registered in one call after the loop.
    if (found == S_FALSE) missing.push_back(clip);
    if (FAILED(found)) written = E_FAIL;
    if (found != S_OK) continue;
    sqlite3_bind_int(select.get(), 1, clipId);
    // Stepped directly and not through StepClipCacheStatement, which resets the statement before
    // it returns and would leave no row to read the column from.
    const int read = StepWithBusyRetry(select.get());
    // A missing row or a NULL counts as 0. The cast undoes the signed storage: 0x80000000 is bound
    // below as -2147483648 and becomes 0x80000000 again here.
    const auto stored = static_cast<DWORD>(read == SQLITE_ROW ? sqlite3_column_int64(select.get(), 0) : 0);
    sqlite3_clear_bindings(select.get());
    // The select must be reset before the update. Left on its row it would keep its read open, and
    // the next clip's bind would be refused.
    sqlite3_reset(select.get());
    if (read != SQLITE_ROW && read != SQLITE_DONE) {
      // Writing the mask into a word that could not be read would lose the
      // clip's other bits.
      if (read == SQLITE_BUSY)
        log_.Error(L"SQL exec timeout (%s)", kSelect);
      else
        log_.Error(L"SQL exec error : %d (%s)", read, kSelect);
      written = E_FAIL;
      continue;
    }
    // With 5 stored, setting mask 2 gives 7, and clearing mask 4 gives 1.
    const DWORD word = set ? stored | mask : stored & ~mask;
    sqlite3_bind_int(update.get(), 1, static_cast<int>(word));
    sqlite3_bind_int(update.get(), 2, clipId);
    if (StepClipCacheStatement(update.get(), log_, kUpdate) != SQLITE_DONE) {
      written = E_FAIL;
      continue;
    }
    // The clip object follows only after its row was written, so a failed write leaves its label
    // as it was. A clip without the interface has just its row updated.
    if (const auto additional = AdditionalOf(clip.Get()))
      which == LabelWord::SpecialLabel ? additional->SetSpecialLabel(word) : additional->SetLabel(word);
  }
  // Registration runs even when some updates failed, but an earlier failure takes precedence in
  // the result.
  const HRESULT registered = RegisterMissingClips(missing);
  return FAILED(written) ? written : registered;
}

// Shared loop of the title and comment updates. The statement in sql must take the text as
// parameter 1 and the clip id as parameter 2; valueOf sets its flag when the clip has a text to
// store.
HRESULT CClipDatabaseImpl::UpdateClipText(const ClipInfoList& clips, const char* sql, const wchar_t* what,
                                          const std::function<std::wstring(IYolClipInfo*, bool*)>& valueOf) {
  const SqliteStatement lookup = PrepareClipLookup();
  const SqliteStatement update = PrepareClipCacheStatement(db_, sql, log_, what);
  if (!lookup || !update) return E_FAIL;
  ClipInfoList missing;
  HRESULT written = S_OK;
  for (const auto& clip : clips) {
    INT clipId = 0;
    const HRESULT found = GetClipId(clip.Get(), lookup.get(), &clipId);
    if (found == S_FALSE) missing.push_back(clip);
    if (FAILED(found)) written = E_FAIL;
    // The flag stays false for a clip that was not found or whose lookup failed, because valueOf
    // is not called for it. One test below therefore skips those clips as well as the ones without
    // a value.
    bool hasValue = false;
    const std::wstring value = found == S_OK ? valueOf(clip.Get(), &hasValue) : std::wstring();
    if (!hasValue) continue;
    BindClipCacheText(update.get(), 1, value);
    sqlite3_bind_int(update.get(), 2, clipId);
    if (StepClipCacheStatement(update.get(), log_, what) != SQLITE_DONE) written = E_FAIL;
  }
  const HRESULT registered = RegisterMissingClips(missing);
  return FAILED(written) ? written : registered;
}

HRESULT CClipDatabaseImpl::UpdateTitle(const ClipInfoList& clips) {
  return UpdateClipText(clips, "UPDATE t_clip SET Title = ? WHERE ClipId = ?;", L"update t_clip in UpdateTitle",
                        [](IYolClipInfo* clip, bool* hasValue) {
                          *hasValue = true;
                          // The flag is set in every case, so a null title overwrites the stored
                          // one with an empty text.
                          return Text(clip->GetTitle());
                        });
}

HRESULT CClipDatabaseImpl::UpdateComment(const ClipInfoList& clips) {
  return UpdateClipText(clips, "UPDATE t_clip SET Comment = ? WHERE ClipId = ?;", L"update t_clip in UpdateComment",
                        [](IYolClipInfo* clip, bool* hasValue) {
                          // A clip without the interface keeps its stored comment, while one whose
                          // comment is null has it replaced by an empty text.
                          const auto additional = AdditionalOf(clip);
                          *hasValue = static_cast<bool>(additional);
                          return additional ? Text(additional->GetComment()) : std::wstring();
                        });
}

HRESULT CClipDatabaseImpl::UpdataThumbnailFilePath(IYolClipInfo* clip) {
  const auto additional = AdditionalOf(clip);
  if (!additional) return E_NOINTERFACE;
  INT clipId = 0;
  const HRESULT found = FindClipId(clip, &clipId);
  if (found == S_FALSE) return RegisterMissingClips({ComPtr<IYolClipInfo>(clip)});
  if (found != S_OK) return found;
  const std::wstring single = Text(additional->GetSingleThumbnail());
  const std::wstring multiple = Text(additional->GetMultipleThumbnail());
  // Stays false when the select yields no row, and then nothing is written.
  bool differs = false;
  {
    constexpr wchar_t kWhat[] = L"select from t_clip in UpdataThumbnailFilePath";
    const SqliteStatement select = PrepareClipCacheStatement(
        db_, "SELECT SingleThumbnail, MultipleThumbnail FROM t_clip WHERE ClipId = ?;", log_, kWhat);
    if (!select) return E_FAIL;
    sqlite3_bind_int(select.get(), 1, clipId);
    if (!ForEachClipCacheRow(select.get(), log_, kWhat, [&](sqlite3_stmt* row) {
          // A stored NULL reads as an empty text, so it does not differ from a path the clip does
          // not have.
          differs = ClipCacheColumnText(row, 0) != single || ClipCacheColumnText(row, 1) != multiple;
        }))
      return E_FAIL;
  }
  // Both paths are written together if either one changed, and not at all when both are the same.
  if (!differs) return S_OK;
  constexpr wchar_t kWhat[] = L"update t_clip in UpdataThumbnailFilePath";
  const SqliteStatement update = PrepareClipCacheStatement(
      db_, "UPDATE t_clip SET SingleThumbnail = ?, MultipleThumbnail = ? WHERE ClipId = ?;", log_, kWhat);
  if (!update) return E_FAIL;
  BindClipCacheText(update.get(), 1, single);
  BindClipCacheText(update.get(), 2, multiple);
  sqlite3_bind_int(update.get(), 3, clipId);
  return StepClipCacheStatement(update.get(), log_, kWhat) == SQLITE_DONE ? S_OK : E_FAIL;
}

HRESULT CClipDatabaseImpl::UpdatePosterFrame(IYolClipInfo* clip) {
  const auto additional = AdditionalOf(clip);
  if (!additional) return E_NOINTERFACE;
  INT clipId = 0;
  const HRESULT found = FindClipId(clip, &clipId);
  if (found == S_FALSE) return RegisterMissingClips({ComPtr<IYolClipInfo>(clip)});
  if (found != S_OK) return found;
  constexpr wchar_t kWhat[] = L"update t_clip in UpdatePosterFrame";
  const SqliteStatement update =
      PrepareClipCacheStatement(db_, "UPDATE t_clip SET PosterFrame = ? WHERE ClipId = ?;", log_, kWhat);
  if (!update) return E_FAIL;
  // Written without comparing it to the stored value first, unlike the thumbnail paths.
  sqlite3_bind_int(update.get(), 1, additional->GetPosterFrame());
  sqlite3_bind_int(update.get(), 2, clipId);
  return StepClipCacheStatement(update.get(), log_, kWhat) == SQLITE_DONE ? S_OK : E_FAIL;
}
