// Registration of a preset's clips in the clip cache.

#include <array>
#include <unordered_map>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/clipcache/ClipIdentity.h"
#include "YolFileBrowser/store/DateTimeText.h"

using platform::ComPtr;

namespace {

// RegisterClipItem binds these sixteen values by position, so a column added or moved here has to
// be added or moved there too. ClipId is not among them: SQLite assigns it, and RegisterClipInfo
// reads it back with sqlite3_last_insert_rowid.
constexpr char kClipInsert[] =
    "INSERT INTO t_clip (CheckSum, ProjectPath, Title, Duration, RecordDate, ClipValid, Label, SpecialLabel, "
    "RegisterDate, PosterFrame, SingleThumbnail, MultipleThumbnail, Comment, ClipCaps, ClipType, FileSize) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";

// 32-bit words are stored as SQLite's signed integers, as their bits.
int Word(DWORD value) { return static_cast<int>(value); }

// A null text is treated as the empty one. Text makes a copy, while TextView looks into the clip's
// own memory and is good only as long as the clip keeps that text.
std::wstring Text(LPCWSTR text) { return text ? text : L""; }
std::wstring_view TextView(LPCWSTR text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// A clip without the additional interface counts as kClipValid. RegisterClipItem binds the same
// value for such a clip, so UpdateClipItem does not see a difference where there is none.
LONG ClipValidOf(IYolClipInfo* clip) {
  ComPtr<IYolClipAdditionalInfo> additional;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(additional))) return kClipValid;
  return additional->GetClipValid();
}

}  // namespace

// Only kClipNotValid bars a clip from the cache; any other state is stored as it is.
bool CClipDatabaseImpl::IsStorable(IYolClipInfo* clip) { return ClipValidOf(clip) != kClipNotValid; }

// Owns the prepared statements of one RegisterClipInfo call. A member is empty when its SQL could
// not be prepared, so the functions that receive its pointer have to test it for null.
struct CClipDatabaseImpl::RegisterStatements {
  SqliteStatement clip, copy, tag, movie, chapter, inOut, medical, dicom, dicomStep, selectCopy, selectMovie;
};

// Sorts the clips into stored, new and repeated ones, refreshes or inserts them, and appends their
// numbers to clipIds, the stored ones first. For a new clip A, stored clip 7 and A again, with A
// given number 12, it appends 7, 12, 12. A clip that is not storable, or whose lookup or insertion
// failed, leaves no number, so clipIds does not run parallel to clips. E_FAIL means that some part
// failed; the other clips may still have been written.
HRESULT CClipDatabaseImpl::RegisterClipInfo(const ClipInfoList& clips, std::vector<INT>& clipIds) {
  // 1. The stored clips of the input's check sums, lowest number first.
  std::unordered_map<LONG, std::vector<CLIP_UNIQUE_INFO>> stored(clips.size() * 2);
  std::vector<bool> lookedUp(clips.size(), false);
  ForEachClipCacheBatch(clips.size(), [&](std::size_t start, std::size_t count) {
    constexpr wchar_t kWhat[] = L"select from t_clip in RegisterClipInfo";
    // SQL narrows the candidates by check sum only; step 2 compares the paths. A check sum found
    // in two batches enters its clips twice, which changes nothing because the first match is
    // taken.
    const std::string sql = MakeClipCacheInList("SELECT ClipId, CheckSum, ProjectPath FROM t_clip WHERE CheckSum IN (",
                                                start, clips.size(), ") ORDER BY ClipId;");
    sqlite3_stmt* const statement = batchQueries_.Get(sql, log_, kWhat);
    if (!statement) return;
    for (std::size_t i = 0; i < count; ++i)
      sqlite3_bind_int(statement, static_cast<int>(i) + 1, clips[start + i]->GetCheckSum());
    // A walk that breaks off midway also gives false. Its rows stay in stored, but the clips of
    // the batch are not marked, so no decision is based on a partial list unless another batch
    // covers it.
    const bool done = ForEachClipCacheRow(statement, log_, kWhat, [&](sqlite3_stmt* row) {
      const LONG checkSum = sqlite3_column_int(row, 1);
      stored[checkSum].push_back({sqlite3_column_int(row, 0), checkSum, ClipCacheColumnText(row, 2)});
    });
    // A clip whose lookup failed may well be stored: it is left alone
    // rather than inserted a second time.
    if (done) std::fill_n(lookedUp.begin() + static_cast<std::ptrdiff_t>(start), count, true);
  });

  // 2. Stored, new, or the repeat of a new clip earlier in the list.
  std::vector<INT> existingIds;
  // Keyed by number: a stored clip listed twice is refreshed once, from the first of its entries,
  // while existingIds keeps its number twice.
  std::map<INT, IYolClipInfo*> existing;
  std::vector<std::size_t> fresh;
  std::vector<std::pair<std::size_t, std::size_t>> freshRepeats;  // (clip, earlier clip)
  std::unordered_map<LONG, std::vector<std::size_t>> freshByCheckSum;
  bool complete = true;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    IYolClipInfo* clip = clips[i].Get();
    // Leaving out such a clip is no failure, so complete is not touched.
    if (!IsStorable(clip)) continue;
    if (!lookedUp[i]) {
      complete = false;
      continue;
    }
    const LONG checkSum = clip->GetCheckSum();
    const std::wstring_view path = TextView(clip->GetProjectPath());
    const CLIP_UNIQUE_INFO* match = nullptr;
    // The entries of a check sum are in ClipId order, so the first equal path has the lowest
    // number. That is the same clip PrepareClipLookup would choose.
    if (const auto found = stored.find(checkSum); found != stored.end())
      for (const CLIP_UNIQUE_INFO& entry : found->second)
        if (ClipPathsEqual(entry.projectPath, path)) {
          match = &entry;
          break;
        }
    if (match) {
      existingIds.push_back(match->clipId);
      existing.emplace(match->clipId, clip);
      continue;
    }
    // stored was read before any insert and cannot tell that a clip occurs twice in the input.
    // This list of new clips by check sum does; without it the second occurrence would be inserted
    // as another clip.
    std::vector<std::size_t>& sameCheckSum = freshByCheckSum[checkSum];
    const auto earlier = std::find_if(sameCheckSum.begin(), sameCheckSum.end(), [&](std::size_t other) {
      return ClipPathsEqual(TextView(clips[other]->GetProjectPath()), path);
    });
    if (earlier != sameCheckSum.end()) {
      // The index of the first occurrence is kept, as the number it will get is not known before
      // step 5.
      freshRepeats.emplace_back(i, *earlier);
    } else {
      fresh.push_back(i);
      sameCheckSum.push_back(i);
    }
  }

  // 3. The statements, prepared once for every clip.
  RegisterStatements statements;
  const auto prepare = [&](const std::string& sql, const wchar_t* what) {
    return PrepareClipCacheStatement(db_, sql.c_str(), log_, what);
  };
  // A statement that cannot be prepared does not end the call here. The function that needs it
  // fails for its clip, and that clears complete.
  statements.clip = prepare(kClipInsert, L"insert into t_clip in RegisterClipItem");
  statements.copy =
      prepare("INSERT INTO t_clipcopy (ClipId, CopyPath) VALUES (?,?);", L"insert into t_clipcopy in RegisterClipInfo");
  statements.tag = prepare("INSERT INTO t_tagtext (ClipId, TagType, TagText) VALUES (?,?,?);",
                           L"insert into t_tagtext in RegisterClipInfo");
  statements.movie =
      prepare("INSERT INTO t_channel_movie (ClipId, Channel, MovieIndex, MoviePath, MovieDuration) VALUES (?,?,?,?,?);",
              L"insert into t_channel_movie in RegisterClipInfo");
  statements.chapter = prepare(kChapterInsertSql, L"insert into t_chapter in RegisterClipInfo");
  statements.inOut = prepare(kInOutInsertSql, L"insert into t_inout in RegisterClipInfo");
  statements.medical = prepare(MedicalInsertSql(), L"insert into t_medical3 in RegisterClipInfo");
  statements.dicom = prepare(DicomInsertSql(), L"insert into t_dicom in RegisterClipInfo");
  statements.dicomStep =
      prepare(DicomStepInsertSql(), L"insert into t_dicom_scheduled_procedure_step_sequence in RegisterClipInfo");
  statements.selectCopy =
      prepare("SELECT CopyPath FROM t_clipcopy WHERE ClipId = ?;", L"select from t_clipcopy in UpdateClipCopyItem");
  statements.selectMovie = prepare("SELECT MoviePath FROM t_channel_movie WHERE ClipId = ?;",
                                   L"select from t_channel_movie in UpdateMovieItem");

  // 4. Stored clips: refreshed, never rewritten whole.
  if (!existing.empty()) {
    if (FAILED(UpdateClipItem(existingIds, existing))) complete = false;
    // A failure with the copies does not keep the movie files of the same clip, or the clips after
    // it, from being refreshed.
    for (const auto& [clipId, clip] : existing) {
      if (FAILED(UpdateClipCopyItem(clip, statements.selectCopy.get(), statements.copy.get(), clipId)))
        complete = false;
      if (FAILED(UpdateMovieItem(clip, statements.selectMovie.get(), statements.movie.get(), clipId))) complete = false;
    }
    // The numbers are reported even when a refresh failed: the clips are in the table all the same
    // and can be linked.
    clipIds.insert(clipIds.end(), existingIds.begin(), existingIds.end());
  }

  // 5. New clips with all their rows.
  std::unordered_map<std::size_t, INT> freshIds;
  for (const std::size_t index : fresh) {
    IYolClipInfo* clip = clips[index].Get();
    if (FAILED(RegisterClipItem(clip, statements.clip.get()))) {
      complete = false;
      continue;
    }
    // Has to be read before the detail inserts, as every successful insert on the connection into
    // a rowid table changes this value.
    const INT clipId = static_cast<INT>(sqlite3_last_insert_rowid(db_));
    // A clip whose details are not all stored is not stored: what it wrote
    // goes again, so that a call that keeps its other work keeps no half
    // clip. Its failure is logged where the row was refused.
    const bool written = SUCCEEDED(RegisterClipCopyItem(clip, clipId, statements.copy.get())) &&
                         SUCCEEDED(RegisterMovieItem(clip, clipId, statements.movie.get())) &&
                         SUCCEEDED(RegisterClipChapterItem(clip, clipId, statements.chapter.get())) &&
                         SUCCEEDED(RegisterUserChapterItem(clip, clipId, statements.chapter.get())) &&
                         SUCCEEDED(RegisterSceneChapterItem(clip, clipId, statements.chapter.get())) &&
                         SUCCEEDED(RegisterUserInOutItem(clip, clipId, statements.inOut.get())) &&
                         SUCCEEDED(RegisterMedicalItem(clip, clipId, statements.medical.get())) &&
                         SUCCEEDED(RegisterDicomItem(clip, clipId, statements.dicom.get())) &&
                         SUCCEEDED(RegisterDicomSpssItem(clip, clipId, statements.dicomStep.get())) &&
                         SUCCEEDED(RegisterTagItem(clip, clipId, statements.tag.get()));
    // The chain stops at the first failure, so the later tables hold nothing of this clip. S_FALSE
    // from the medical and DICOM functions counts as success, so a clip is kept when there is no
    // cipher to store its patient data with.
    if (!written) {
      complete = false;
      // A removal that fails too leaves the rollback of the failed call.
      (void)DeleteClipFromRelatedTables({clipId});
      continue;
    }
    freshIds.emplace(index, clipId);
  }
  // Output in input order; a repeat reports the number of its first.
  std::vector<std::pair<std::size_t, INT>> reported;
  // freshIds has no order of its own, so each number is paired with its input index and the pairs
  // are sorted by it. With A at 0 and its repeat at 2, the pairs are (0, 12) and (2, 12).
  for (const auto& [index, clipId] : freshIds) reported.emplace_back(index, clipId);
  // A repeat whose first occurrence could not be stored finds no entry and is not reported either.
  for (const auto& [index, earlier] : freshRepeats)
    if (const auto found = freshIds.find(earlier); found != freshIds.end()) reported.emplace_back(index, found->second);
  std::sort(reported.begin(), reported.end());
  for (const auto& entry : reported) clipIds.push_back(entry.second);
  return complete ? S_OK : E_FAIL;
}

// The positions are those of kClipInsert. Positions 7 to 13 come from the additional interface and
// are not bound for a clip without it; position 6 then falls back to kClipValid. The new number is
// not returned, the caller has to ask the connection for it.
HRESULT CClipDatabaseImpl::RegisterClipItem(IYolClipInfo* clip, sqlite3_stmt* statement) {
  if (!statement) return E_FAIL;
  const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(clip);
  SYSTEMTIME date{};
  sqlite3_bind_int(statement, 1, clip->GetCheckSum());
  BindClipCacheText(statement, 2, Text(clip->GetProjectPath()));
  BindClipCacheText(statement, 3, Text(clip->GetTitle()));
  sqlite3_bind_int(statement, 4, clip->GetDuration());
  // A record date the clip does not tell is stored as the empty text; the register date below is
  // treated alike.
  BindClipCacheText(statement, 5,
                    SUCCEEDED(clip->GetRecordDate(&date)) ? FormatDateTimeTextOrEmpty(&date) : std::wstring());
  sqlite3_bind_int(statement, 6, additional ? additional->GetClipValid() : kClipValid);
  if (additional) {
    sqlite3_bind_int(statement, 7, Word(additional->GetLabel()));
    sqlite3_bind_int(statement, 8, Word(additional->GetSpecialLabel()));
    // Cleared so that nothing of the record date is left when the register date is asked for.
    date = {};
    BindClipCacheText(statement, 9,
                      SUCCEEDED(additional->GetRegisterDate(&date)) ? FormatDateTimeTextOrEmpty(&date) : L"");
    sqlite3_bind_int(statement, 10, additional->GetPosterFrame());
    BindClipCacheText(statement, 11, Text(additional->GetSingleThumbnail()));
    BindClipCacheText(statement, 12, Text(additional->GetMultipleThumbnail()));
    BindClipCacheText(statement, 13, Text(additional->GetComment()));
  }
  sqlite3_bind_int(statement, 14, Word(clip->GetClipCaps()));
  sqlite3_bind_int(statement, 15, Word(clip->GetClipType()));
  sqlite3_bind_int64(statement, 16, clip->GetFileSize());
  return StepClipCacheStatement(statement, log_, L"insert into t_clip in RegisterClipItem") == SQLITE_DONE ? S_OK
                                                                                                           : E_FAIL;
}

// The statement is tested first, so a missing one fails even a clip without copies. A clip that
// lacks the interface has nothing to store, which is success. The same two rules hold for the
// in/out points.
HRESULT CClipDatabaseImpl::RegisterClipCopyItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  if (!statement) return E_FAIL;
  ComPtr<IYolClipCopyInfo> copies;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(copies))) return S_OK;
  for (ULONG i = 0; i < copies->GetCopyPathCount(); ++i) {
    sqlite3_bind_int(statement, 1, clipId);
    BindClipCacheText(statement, 2, Text(copies->GetCopyPath(i)));
    if (StepClipCacheStatement(statement, log_, L"insert into t_clipcopy in RegisterClipCopyItem") != SQLITE_DONE)
      return E_FAIL;
  }
  return S_OK;
}

namespace {

// Binds in the column order of the t_channel_movie insert prepared in RegisterClipInfo.
// RegisterMovieItem and UpdateMovieItem share it, so a file gets the same row whether its clip is
// new or already stored.
void BindMovie(sqlite3_stmt* statement, INT clipId, LONG channel, LONG index, std::wstring_view path, LONG duration) {
  sqlite3_bind_int(statement, 1, clipId);
  sqlite3_bind_int(statement, 2, channel);
  sqlite3_bind_int(statement, 3, index);
  BindClipCacheText(statement, 4, path);
  sqlite3_bind_int(statement, 5, duration);
}

// The path is the clip's own text, read in place.
struct MovieFile {
  LONG channel;
  LONG index;
  std::wstring_view path;
  LONG duration;
};

// Every movie file of the clip: of each channel when it tells them, else
// the files of channel 0, the first carrying the clip's duration.
std::vector<MovieFile> MovieFilesOf(IYolClipInfo* clip) {
  std::vector<MovieFile> files;
  ComPtr<IYolClipMultiChannelMovieInfo> channels;
  // A clip that offers this interface is described by it alone: the list is returned even when it
  // is empty, and the plain file list is not consulted.
  if (SUCCEEDED(ComPtr<IYolClipInfo>(clip).As(channels))) {
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      LONG count = 0;
      if (FAILED(channels->GetMovieCount(channel, &count))) continue;
      for (LONG index = 0; index < count; ++index) {
        LPCWSTR path = nullptr;
        // A path that is refused is passed over without closing the gap: of three files with the
        // second refused, those with index 0 and 2 are listed and keep these numbers.
        if (FAILED(channels->GetMoviePath(channel, static_cast<ULONG>(index), &path))) continue;
        LONG duration = 0;
        (void)channels->GetMovieDuration(channel, static_cast<ULONG>(index), &duration);  // 0 when not told
        files.push_back({static_cast<LONG>(channel), index, TextView(path), duration});
      }
    }
    return files;
  }
  for (LONG index = 0; index < clip->GetMovieFileCount(); ++index)
    files.push_back(
        {0, index, TextView(clip->GetMovieFilePath(static_cast<ULONG>(index))), index == 0 ? clip->GetDuration() : 0});
  return files;
}

}  // namespace

// Returns at the first refused row and leaves the rows before it in place. The caller removes them
// together with the clip, which holds for the other detail functions used for new clips too.
HRESULT CClipDatabaseImpl::RegisterMovieItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  if (!statement) return E_FAIL;
  for (const MovieFile& file : MovieFilesOf(clip)) {
    BindMovie(statement, clipId, file.channel, file.index, file.path, file.duration);
    if (StepClipCacheStatement(statement, log_, L"insert into t_channel_movie in RegisterMovieItem") != SQLITE_DONE)
      return E_FAIL;
  }
  return S_OK;
}

// The one writer of t_chapter rows for all three kinds: type is 0 for the clip's own chapters, 1
// for user chapters and 2 for scene chapters, as the switch in GetClipChapterInfo expects. The
// binds follow kChapterInsertSql. A null statement fails even when items is empty.
HRESULT CClipDatabaseImpl::RegisterChapterItemImpl(sqlite3_stmt* statement, INT clipId, LONG type,
                                                   const std::vector<CHAPTER_ITEM_INFO>& items) {
  if (!statement) return E_FAIL;
  for (const CHAPTER_ITEM_INFO& item : items) {
    sqlite3_bind_int(statement, 1, clipId);
    sqlite3_bind_int(statement, 2, type);
    sqlite3_bind_int(statement, 3, item.time);
    BindClipCacheText(statement, 4, item.stillPath);
    sqlite3_bind_int(statement, 5, item.channel);
    sqlite3_bind_int64(statement, 6, item.time27MHz);
    BindClipCacheText(statement, 7, item.userComment);
    if (StepClipCacheStatement(statement, log_, L"insert into t_chapter in RegisterChapterItemImpl") != SQLITE_DONE)
      return E_FAIL;
  }
  return S_OK;
}

// Only the time and the still are told for these chapters. The other fields keep what
// CHAPTER_ITEM_INFO starts with, and the load does not read them back for type 0.
HRESULT CClipDatabaseImpl::RegisterClipChapterItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  std::vector<CHAPTER_ITEM_INFO> items;
  for (ULONG i = 0; i < clip->GetChapterCount(); ++i) {
    LPCWSTR stillPath = nullptr;
    CHAPTER_ITEM_INFO item;
    item.time = clip->GetChapter(i, &stillPath);
    item.stillPath = Text(stillPath);
    items.push_back(std::move(item));
  }
  return RegisterChapterItemImpl(statement, clipId, 0, items);
}

// Appends the user chapters to items. E_NOINTERFACE tells a clip that cannot have any from one
// that has none at present, which gives S_OK and adds nothing.
HRESULT CClipDatabaseImpl::UserChapterItems(IYolClipInfo* clip, std::vector<CHAPTER_ITEM_INFO>& items) {
  ComPtr<IYolClipUserMovieChapterInfo> chapters;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(chapters))) return E_NOINTERFACE;
  const auto chapters2 = platform::QueryAs<IYolClipUserMovieChapterInfo2>(chapters.Get());
  for (ULONG i = 0; i < chapters->GetCount(); ++i) {
    CHAPTER_ITEM_INFO item;
    LPCWSTR stillPath = nullptr;
    // Stays null when only the first interface is there, and Text then makes it the empty comment.
    LPCWSTR comment = nullptr;
    // The index is below the count.
    if (chapters2)
      (void)chapters2->Get(i, &stillPath, &item.channel, &item.time, &item.time27MHz, &comment);
    else
      (void)chapters->Get(i, &stillPath, &item.channel, &item.time);
    item.stillPath = Text(stillPath);
    item.userComment = Text(comment);
    items.push_back(std::move(item));
  }
  return S_OK;
}

// The counterpart of UserChapterItems for scene chapters, with the same meaning of E_NOINTERFACE.
// Get returns the time itself and hands out only the still path through its pointer.
HRESULT CClipDatabaseImpl::SceneChapterItems(IYolClipInfo* clip, std::vector<CHAPTER_ITEM_INFO>& items) {
  ComPtr<IYolClipSceneMovieChapterInfo> scenes;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(scenes))) return E_NOINTERFACE;
  for (ULONG i = 0; i < scenes->GetCount(); ++i) {
    LPCWSTR stillPath = nullptr;
    CHAPTER_ITEM_INFO item;
    item.time = scenes->Get(i, &stillPath);
    item.stillPath = Text(stillPath);
    items.push_back(std::move(item));
  }
  return S_OK;
}

// A clip without the interface has nothing to store. Reporting that as a failure would make
// RegisterClipInfo take the whole clip out again.
HRESULT CClipDatabaseImpl::RegisterUserChapterItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  std::vector<CHAPTER_ITEM_INFO> items;
  if (FAILED(UserChapterItems(clip, items))) return S_OK;
  return RegisterChapterItemImpl(statement, clipId, 1, items);
}

HRESULT CClipDatabaseImpl::RegisterSceneChapterItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  std::vector<CHAPTER_ITEM_INFO> items;
  if (FAILED(SceneChapterItems(clip, items))) return S_OK;
  return RegisterChapterItemImpl(statement, clipId, 2, items);
}

// Collects the points of all sets, set by set, and marks each with the number of its set. A point
// that cannot be read is left out and the next is tried. E_NOINTERFACE means the clip does not
// offer the sets, which RegisterUserInOutItem takes as nothing to store.
HRESULT CClipDatabaseImpl::PresetInOutItems(IYolClipInfo* clip, std::vector<INOUT_ITEM_INFO>& items) {
  ComPtr<IYolClipUserMovieInOutInfo> inOut;
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(inOut)) || FAILED(inOut.As(presets))) return E_NOINTERFACE;
  constexpr ULONG kTextCapacity = 1024;
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
    for (LONG i = 0; i < presets->GetPresetInOutCount(preset); ++i) {
      INOUT_ITEM_INFO item;
      item.preset = preset;
      // A text that does not fit its buffer stays empty.
      std::array<wchar_t, kTextCapacity> inStill{}, outStill{}, overlay{};
      // The lengths are passed by address, so they are set anew for each point; a length changed
      // by one call must not be taken for the buffer size in the next.
      ULONG inLength = kTextCapacity, outLength = kTextCapacity, overlayLength = kTextCapacity;
      if (FAILED(presets->GetPresetInOut(preset, static_cast<ULONG>(i), &item.track, &item.in, &item.out, &item.in27MHz,
                                         &item.out27MHz, inStill.data(), &inLength, outStill.data(), &outLength,
                                         overlay.data(), &overlayLength)))
        continue;
      item.inStillPath = inStill.data();
      item.outStillPath = outStill.data();
      item.overlay = overlay.data();
      items.push_back(std::move(item));
    }
  }
  return S_OK;
}

// The track goes to position 8 and the preset number to 9. GetClipInOutInfo reads them from
// columns 7 and 8, because parameters are counted from 1 and result columns from 0.
void CClipDatabaseImpl::BindInOutItem(sqlite3_stmt* statement, INT clipId, const INOUT_ITEM_INFO& item) {
  sqlite3_bind_int(statement, 1, clipId);
  sqlite3_bind_int(statement, 2, item.in);
  sqlite3_bind_int(statement, 3, item.out);
  sqlite3_bind_int64(statement, 4, item.in27MHz);
  sqlite3_bind_int64(statement, 5, item.out27MHz);
  BindClipCacheText(statement, 6, item.inStillPath);
  BindClipCacheText(statement, 7, item.outStillPath);
  sqlite3_bind_int(statement, 8, item.track);
  sqlite3_bind_int(statement, 9, item.preset);
  BindClipCacheText(statement, 10, item.overlay);
}

HRESULT CClipDatabaseImpl::RegisterUserInOutItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  std::vector<INOUT_ITEM_INFO> items;
  if (!statement) return E_FAIL;
  if (FAILED(PresetInOutItems(clip, items))) return S_OK;
  for (const INOUT_ITEM_INFO& item : items) {
    BindInOutItem(statement, clipId, item);
    if (StepClipCacheStatement(statement, log_, L"insert into t_inout in RegisterUserInOutItem") != SQLITE_DONE)
      return E_FAIL;
  }
  return S_OK;
}

// S_OK means that the clip has no medical interface or that its row was written, S_FALSE that no
// cipher is there, and E_FAIL that a row was due and could not be written. The order of the tests
// matters: a missing statement fails only a clip that had something to store with it.
HRESULT CClipDatabaseImpl::RegisterMedicalItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  ComPtr<IYolClipMedicalInfo> medical;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(medical))) return S_OK;
  // Without a cipher, patient data are left out of the cache, as its open
  // logged; the clip is stored without them.
  if (!cipher_) return S_FALSE;
  if (!statement) return E_FAIL;
  if (!InsertMedicalRow(statement, clipId, medical.Get(), L"insert into t_medical3 in RegisterMedicalItem"))
    return E_FAIL;
  return S_OK;
}

// The clip number takes position 1 and the columns follow from 2 in the order of DicomColumns(),
// which DicomInsertSql() has to share. A text that cannot be enciphered ends the call before the
// step, so no row is written without it.
HRESULT CClipDatabaseImpl::RegisterDicomItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  ComPtr<IYolClipDicomInfo> dicom;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(dicom))) return S_OK;
  if (!cipher_) return S_FALSE;
  if (!statement) return E_FAIL;
  constexpr wchar_t kWhat[] = L"insert into t_dicom in RegisterDicomItem";
  sqlite3_bind_int(statement, 1, clipId);
  int position = 2;
  for (const auto& column : DicomColumns())
    if (!BindEncipheredText(statement, position++, Text(((*dicom).*column.get)()), kWhat)) return E_FAIL;
  return StepClipCacheStatement(statement, log_, kWhat) == SQLITE_DONE ? S_OK : E_FAIL;
}

// Writes one row per step, under the same rules for interface, cipher and statement as the DICOM
// row itself. Since the load adds steps only to a clip whose t_dicom row was read, these rows are
// of use only together with that one.
HRESULT CClipDatabaseImpl::RegisterDicomSpssItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  ComPtr<IYolClipDicomInfo> dicom;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(dicom))) return S_OK;
  if (!cipher_) return S_FALSE;
  if (!statement) return E_FAIL;
  constexpr wchar_t kWhat[] = L"insert into t_dicom_scheduled_procedure_step_sequence in RegisterDicomSpssItem";
  for (LONG index = 0; index < dicom->GetScheduledProcedureStepSequenceCount(); ++index) {
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    if (const HRESULT hr = dicom->GetScheduledProcedureStepSequence(index, step.ReleaseAndGetAddressOf()); FAILED(hr)) {
      log_.Error(L"GetScheduledProcedureStepSequence() failed : %08x", static_cast<DWORD>(hr));
      continue;
    }
    sqlite3_bind_int(statement, 1, clipId);
    // The clip's own index is stored. After a step that was passed over, the numbers may run 0, 2;
    // the load only sorts by them, so the order still holds.
    sqlite3_bind_int(statement, 2, index);
    // Positions 1 and 2 are taken by the clip number and the index, so the enciphered columns
    // start at 3.
    int position = 3;
    for (const auto& column : DicomStepColumns())
      if (!BindEncipheredText(statement, position++, Text(((*step).*column.get)()), kWhat)) return E_FAIL;
    if (StepClipCacheStatement(statement, log_, kWhat) != SQLITE_DONE) return E_FAIL;
  }
  return S_OK;
}

// The statement is tested per tag and not at the start, unlike in the copy and movie functions: a
// clip without tags succeeds even when the insert could not be prepared.
HRESULT CClipDatabaseImpl::RegisterTagItem(IYolClipInfo* clip, INT clipId, sqlite3_stmt* statement) {
  ComPtr<IYolClipTagTextInfo> tags;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(tags))) return S_OK;
  bool written = true;
  for (ULONG i = 0; i < tags->GetTagCount(); ++i) {
    if (!statement) {
      log_.Error(L"SQL exec error : %d (insert into t_tagtext in RegisterTagItem)", SQLITE_MISUSE);
      // Without a statement every tag is logged in turn and the failure is returned at the end,
      // while a refused step ends the loop at once.
      written = false;
      continue;
    }
    sqlite3_bind_int(statement, 1, clipId);
    sqlite3_bind_int(statement, 2, tags->GetTagType(i));
    BindClipCacheText(statement, 3, Text(tags->GetTagText(i)));
    if (StepClipCacheStatement(statement, log_, L"insert into t_tagtext in RegisterTagItem") != SQLITE_DONE)
      return E_FAIL;
  }
  return written ? S_OK : E_FAIL;
}

// Reads four fields of each stored clip, compares them with the clip in hand, and updates only the
// rows that differ. When the file size alone has changed, all four are written, three of them with
// the value they had. Title, labels, comment and the other columns keep what is stored. clipIds
// may name a number twice; the map keyed by number still updates it once.
HRESULT CClipDatabaseImpl::UpdateClipItem(const std::vector<INT>& clipIds, const std::map<INT, IYolClipInfo*>& clips) {
  std::map<INT, IYolClipInfo*> changed;
  ForEachClipCacheBatch(clipIds.size(), [&](std::size_t start, std::size_t count) {
    constexpr wchar_t kWhat[] = L"select from t_clip in UpdateClipItem";
    const std::string sql =
        MakeClipCacheInList("SELECT ClipId, Duration, FileSize, ClipValid, ClipType FROM t_clip WHERE ClipId IN (",
                            start, clipIds.size(), ");");
    sqlite3_stmt* const statement = batchQueries_.Get(sql, log_, kWhat);
    if (!statement) return;
    for (std::size_t i = 0; i < count; ++i) sqlite3_bind_int(statement, static_cast<int>(i) + 1, clipIds[start + i]);
    // Clips of a batch that cannot be read keep their stored fields.
    (void)ForEachClipCacheRow(statement, log_, kWhat, [&](sqlite3_stmt* row) {
      const auto found = clips.find(sqlite3_column_int(row, 0));
      if (found == clips.end()) return;
      IYolClipInfo* clip = found->second;
      // The cast is needed for the type word: 0x80000000 is stored as -2147483648, and compared
      // without the cast it would differ from the clip's value on every call.
      if (sqlite3_column_int(row, 1) != clip->GetDuration() || sqlite3_column_int64(row, 2) != clip->GetFileSize() ||
          sqlite3_column_int(row, 3) != ClipValidOf(clip) ||
          static_cast<DWORD>(sqlite3_column_int64(row, 4)) != clip->GetClipType())
        changed.emplace(found->first, clip);
    });
  });
  // With nothing changed, the update is not even prepared and the table is not written to.
  if (changed.empty()) return S_OK;
  constexpr wchar_t kWhat[] = L"update t_clip in UpdateClipItem";
  const SqliteStatement update = PrepareClipCacheStatement(
      db_, "UPDATE t_clip SET Duration = ?, FileSize = ?, ClipValid = ?, ClipType = ? WHERE ClipId = ?;", log_, kWhat);
  if (!update) return E_FAIL;
  HRESULT written = S_OK;
  for (const auto& [clipId, clip] : changed) {
    sqlite3_bind_int(update.get(), 1, clip->GetDuration());
    sqlite3_bind_int64(update.get(), 2, clip->GetFileSize());
    sqlite3_bind_int(update.get(), 3, ClipValidOf(clip));
    sqlite3_bind_int(update.get(), 4, Word(clip->GetClipType()));
    sqlite3_bind_int(update.get(), 5, clipId);
    // A refused row is remembered but does not keep the remaining clips from being updated.
    if (StepClipCacheStatement(update.get(), log_, kWhat) != SQLITE_DONE) written = E_FAIL;
  }
  return written;
}

namespace {

// The stored paths of the clip's rows; each takes the first listed path
// equal to it without regard to case off the list. False when they could
// not all be read.
template <typename Item, typename PathOf>
[[nodiscard]] bool RemoveStoredPaths(sqlite3_stmt* select, INT clipId, const CJovLog& log, const wchar_t* what,
                                     std::vector<Item>& listed, PathOf pathOf) {
  sqlite3_bind_int(select, 1, clipId);
  const bool read = ForEachClipCacheRow(select, log, what, [&](sqlite3_stmt* row) {
    // The text is viewed in SQLite's own memory, which lasts only until the statement moves on, so
    // the view must not leave the callback. sqlite3_column_bytes16 counts bytes, hence the
    // division: 20 bytes are 10 units. A NULL path compares as the empty text.
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(row, 0));
    const std::u16string_view stored =
        text ? std::u16string_view(text, static_cast<std::size_t>(sqlite3_column_bytes16(row, 0)) / sizeof(char16_t))
             : std::u16string_view();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&](const Item& item) { return ClipPathsEqual(pathOf(item), stored); });
    // One stored row takes off one entry. With a, b, a listed and A stored once, the first a goes,
    // and b and the second a are left to be inserted.
    if (found != listed.end()) listed.erase(found);
  });
  // The statement serves the next clip too, so this clip's number is not left bound in it.
  sqlite3_clear_bindings(select);
  return read;
}

}  // namespace

// Only adds rows: a stored copy path that the clip no longer lists keeps its row. Both statements
// are required before anything is read, so a clip is not compared when its new paths could not be
// written.
HRESULT CClipDatabaseImpl::UpdateClipCopyItem(IYolClipInfo* clip, sqlite3_stmt* select, sqlite3_stmt* insert,
                                              INT clipId) {
  if (!select || !insert) return E_FAIL;
  ComPtr<IYolClipCopyInfo> copies;
  if (FAILED(ComPtr<IYolClipInfo>(clip).As(copies))) return S_OK;
  // The clip's own texts, read in place.
  std::vector<std::wstring_view> listed;
  for (ULONG i = 0; i < copies->GetCopyPathCount(); ++i) listed.push_back(TextView(copies->GetCopyPath(i)));
  // Paths that may be stored already are not added again.
  if (!RemoveStoredPaths(select, clipId, log_, L"select from t_clipcopy in UpdateClipCopyItem", listed,
                         [](std::wstring_view path) { return path; }))
    return E_FAIL;
  // What is left in listed found no stored row of its own. The views still point into the clip,
  // which must keep its texts until the last insert is done.
  for (const std::wstring_view path : listed) {
    sqlite3_bind_int(insert, 1, clipId);
    BindClipCacheText(insert, 2, path);
    if (StepClipCacheStatement(insert, log_, L"insert into t_clipcopy in UpdateClipCopyItem") != SQLITE_DONE)
      return E_FAIL;
  }
  return S_OK;
}

// Files are matched by path alone, and rows are only added. A stored file keeps its channel, index
// and duration even where the clip now tells others, and a file the clip has lost keeps its row.
HRESULT CClipDatabaseImpl::UpdateMovieItem(IYolClipInfo* clip, sqlite3_stmt* select, sqlite3_stmt* insert, INT clipId) {
  if (!select || !insert) return E_FAIL;
  std::vector<MovieFile> listed = MovieFilesOf(clip);
  if (!RemoveStoredPaths(select, clipId, log_, L"select from t_channel_movie in UpdateMovieItem", listed,
                         [](const MovieFile& file) { return file.path; }))
    return E_FAIL;
  // A file the clip gained is stored with its own channel, index and
  // duration, as a new clip's files are.
  for (const MovieFile& file : listed) {
    BindMovie(insert, clipId, file.channel, file.index, file.path, file.duration);
    if (StepClipCacheStatement(insert, log_, L"insert into t_channel_movie in UpdateMovieItem") != SQLITE_DONE)
      return E_FAIL;
  }
  return S_OK;
}
