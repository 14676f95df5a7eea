// Loading a preset's clips, and a clip's user chapters and in/out ranges,
// from the clip cache.

#include <memory>
#include <unordered_map>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/store/DateTimeText.h"
#include "YolFileBrowser/store/GuidText.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"

using platform::ComPtr;

// What GetClipInfo has finished so far. A number is in ids exactly when it is in index, because
// both are filled together once a clip has its values; GetClipInfoList relies on that when it
// looks up each id. The hash map keeps no order, hence the separate list.
struct CClipDatabaseImpl::LoadedClips {
  std::vector<INT> ids;  // in the order of the main query's rows
  std::unordered_map<INT, ComPtr<IYolClipInfo>> index;
};

// The details being read for a batch of clips, by clip number.
struct CClipDatabaseImpl::DetailRows {
  // A reference, not a copy: the caller's list has to outlive this struct.
  const std::vector<INT>& ids;
  // Points into the vector handed to ReadClipDetails, which must not grow while the tables are
  // being read.
  std::unordered_map<INT, ClipDetails*> index;
};

namespace {

// A number of a stored text: leading blanks and a sign allowed, nothing
// when the text holds no number or one beyond 32 bits.
[[nodiscard]] bool ParseDecimal(const std::wstring& text, LONG* value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  // wcstoll sets errno on overflow but does not clear it on success, so an ERANGE left from an
  // earlier call would refuse a good number.
  errno = 0;
  const long long number = std::wcstoll(text.c_str(), &end, 10);
  // An end still at the start means that no digits were found. Text after the digits is accepted,
  // so "12ab" gives 12. "2147483648", one past INT32_MAX, is refused, and value then stays as it
  // was.
  if (end == text.c_str() || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  *value = static_cast<LONG>(number);
  return true;
}

template <typename Interface>
ComPtr<Interface> InterfaceOf(IYolClipInfo* clip) {
  return platform::QueryAs<Interface>(clip);
}

}  // namespace

// Maps the stored catalog numbers back to the caller's presets, as t_clip_cache knows a preset by
// its number only. An unregistered preset gets no entry and a batch that cannot be prepared is
// passed over; the call fails only when no preset at all was found.
HRESULT CClipDatabaseImpl::CreateCatalogInfoIdList(const CatalogInfoList& presets, CatalogIdMap& catalogIds) {
  ForEachClipCacheBatch(presets.size(), [&](std::size_t start, std::size_t count) {
    constexpr wchar_t kWhat[] = L"select from t_catalog_id in CreateCatalogInfoIdList";
    const std::string sql = MakeClipCacheInList(
        "SELECT CatalogId, CatalogGuid FROM t_catalog_id WHERE CatalogGuid IN (", start, presets.size(), ");");
    const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
    if (!statement) return;
    // Parameters count from 1 and i counts from 0 within the batch: with start at 100, preset 100
    // goes to parameter 1 and preset 101 to parameter 2.
    for (std::size_t i = 0; i < count; ++i)
      BindClipCacheText(statement.get(), static_cast<int>(i) + 1,
                        FormatGuidText(*presets[start + i]->GetCatalogGuid()));
    (void)ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
      const auto guid = ParseGuidText(ClipCacheColumnText(row, 1));
      if (!guid) return;
      // Rows come back in no promised order, so each is matched by its GUID. Of two presets with
      // the same GUID the first in the list gets the number.
      for (const auto& preset : presets)
        if (*preset->GetCatalogGuid() == *guid) {
          catalogIds.emplace(sqlite3_column_int(row, 0), preset);
          break;
        }
    });
  });
  return catalogIds.empty() ? E_FAIL : S_OK;
}

// Loads in two stages: GetClipInfo makes the records from t_clip, and the details follow through
// the shared ClipDetailBatches. With deferTo given, fetching them is left to that reader; without
// it they are loaded here before the call returns. clips is appended to, and only after the last
// early return, so a failed detail load leaves it as it was.
HRESULT CClipDatabaseImpl::GetClipInfoList(const CatalogIdMap& catalogIds, ClipInfoList& clips,
                                           const ClipDetailBatches::Reader& deferTo) {
  // Loaded whole, a clip keeps whatever of its rows could be read.
  const auto details = std::make_shared<ClipDetailBatches>(
      deferTo ? deferTo : [this](const std::vector<INT>& ids, std::vector<ClipDetails>& read) {
        (void)ReadClipDetails(ids, read);
        return S_OK;
      });
  LoadedClips loaded;
  GetClipInfo(catalogIds, details, loaded);
  // A clip whose rows found no memory would keep a reader of this object.
  if (!deferTo)
    for (const INT clipId : loaded.ids)
      if (const HRESULT hr = LoadDeferredClipDetails(loaded.index[clipId].Get()); FAILED(hr)) return hr;
  clips.reserve(clips.size() + loaded.ids.size());
  for (const INT clipId : loaded.ids) clips.push_back(loaded.index[clipId]);
  return S_OK;
}

// ids and details run in parallel: the rows of ids[i] go into details[i]. For a repeated id only
// the first entry is filled, since emplace does not replace the pointer already there.
HRESULT CClipDatabaseImpl::ReadClipDetails(const std::vector<INT>& ids, std::vector<ClipDetails>& details) {
  DetailRows rows{ids, {}};
  for (std::size_t i = 0; i < ids.size() && i < details.size(); ++i) rows.index.emplace(ids[i], &details[i]);
  HRESULT result = S_OK;
  // The braces call all seven readers, from left to right, before the loop looks at any result. A
  // failed table therefore does not keep the next from being read, and the first failure in this
  // order is the one returned.
  for (const HRESULT read :
       {GetClipCopyInfo(rows), GetClipMovieInfo(rows), GetClipChapterInfo(rows), GetClipInOutInfo(rows),
        GetClipMedicalInfo(rows), GetClipDicomInfo(rows), GetClipTagTextInfo(rows)})
    if (SUCCEEDED(result)) result = read;
  // Has to follow the medical and DICOM readers, which are the ones that call DecryptText.
  LogUndecipheredCells();
  return result;
}

// Makes one record per clip number from t_clip joined with the links of the presets. The first
// record that cannot be completed sets stop, which ends the rest of the load; records finished
// before it stay in loaded.
void CClipDatabaseImpl::GetClipInfo(const CatalogIdMap& catalogIds, const std::shared_ptr<ClipDetailBatches>& details,
                                    LoadedClips& loaded) {
  std::vector<INT> presetIds;
  for (const auto& entry : catalogIds) presetIds.push_back(entry.first);
  bool stop = false;
  ForEachClipCacheBatch(presetIds.size(), [&](std::size_t start, std::size_t count) {
    if (stop) return;
    constexpr wchar_t kWhat[] = L"select from t_clip in GetClipInfo";
    const std::string sql = MakeClipCacheInList(
        "SELECT t_clip.ClipId, CheckSum, ProjectPath, Title, Duration, RecordDate, ClipValid, Label, SpecialLabel, "
        "RegisterDate, PosterFrame, SingleThumbnail, MultipleThumbnail, Comment, ClipCaps, ClipType, FileSize, "
        "t_clip_cache.CatalogId FROM t_clip INNER JOIN t_clip_cache ON t_clip.ClipId = t_clip_cache.ClipId "
        "WHERE t_clip_cache.CatalogId IN (",
        start, presetIds.size(), ");");
    // The statement stays with batchQueries_, so it is held as a plain pointer and not finalized
    // here.
    sqlite3_stmt* const statement = batchQueries_.Get(sql, log_, kWhat);
    if (!statement) return;
    for (std::size_t i = 0; i < count; ++i) sqlite3_bind_int(statement, static_cast<int>(i) + 1, presetIds[start + i]);
    (void)ForEachClipCacheRow(statement, log_, kWhat, [&](sqlite3_stmt* row) {
      const INT clipId = sqlite3_column_int(row, 0);
      // The join yields a clip once for each of the presets that links it. The first row makes the
      // record, with that row's preset, and later rows of the same number are passed over. After
      // stop, the remaining rows are walked through without effect.
      if (stop || loaded.index.contains(clipId)) return;
      ComPtr<IYolClipInfo> clip;
      // Add enters the clip number in the shared batches, and its result goes into the link given
      // to the new record, which is how the record and its details are tied together before any
      // detail is read.
      if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf(), ClipDetailLink{details, details->Add(clipId)}))) {
        stop = true;
        return;
      }
      const auto setter = InterfaceOf<IYolClipInfoSetter>(clip.Get());
      const auto closed = InterfaceOf<IYolClosedClipInfoSetter>(clip.Get());
      const auto additional = InterfaceOf<IYolClipAdditionalInfo>(clip.Get());
      SYSTEMTIME date{};
      // The new record is given every value and pointer it needs. One that
      // finds no memory for a value is not made, as one that cannot be
      // created: listed without the value, the clip would be stored again
      // without it. A value refused for what it holds is left out.
      bool made = true;
      const auto took = [&made](HRESULT set) {
        if (set == E_OUTOFMEMORY) made = false;
      };
      setter->SetCheckSum(sqlite3_column_int(row, 1));
      took(closed->SetProjectPath(ClipCacheColumnText(row, 2).c_str()));
      took(closed->SetTitle(ClipCacheColumnText(row, 3).c_str()));
      closed->SetDuration(sqlite3_column_int(row, 4));
      if (ParseDateTimeText(ClipCacheColumnText(row, 5).c_str(), &date, log_.Get())) took(closed->SetRecordDate(&date));
      if (additional) {
        const LONG valid = sqlite3_column_int(row, 6);
        additional->SetClipValid(valid);
        // The stored state is kept as read; the hide flag is set in addition to it.
        if (valid == kClipHiddenAfterLoad) additional->SetHideFlag(1);
        // RegisterClipItem binds these words as signed integers, so the cast brings the bits back:
        // a stored -1 becomes 0xFFFFFFFF again. SpecialLabel, ClipCaps and ClipType below work the
        // same way.
        additional->SetLabel(static_cast<DWORD>(sqlite3_column_int64(row, 7)));
        additional->SetSpecialLabel(static_cast<DWORD>(sqlite3_column_int64(row, 8)));
        // date is shared with the record date above. It is used only when the parse succeeds, so a
        // value left from the first is not set as the second.
        if (ParseDateTimeText(ClipCacheColumnText(row, 9).c_str(), &date, log_.Get()))
          took(additional->SetRegisterDate(&date));
        additional->SetPosterFrame(sqlite3_column_int(row, 10));
        took(additional->SetSingleThumbnail(ClipCacheColumnText(row, 11).c_str()));
        took(additional->SetMultipleThumbnail(ClipCacheColumnText(row, 12).c_str()));
        took(additional->SetComment(ClipCacheColumnText(row, 13).c_str()));
      }
      closed->SetClipCaps(static_cast<DWORD>(sqlite3_column_int64(row, 14)));
      setter->SetClipType(static_cast<DWORD>(sqlite3_column_int64(row, 15)));
      closed->SetFileSize(sqlite3_column_int64(row, 16));
      // The preset named by the row's link supplies what the query does not read from t_clip: the
      // importer, the owning manager, and the preset's name and GUID.
      if (const auto preset = catalogIds.find(sqlite3_column_int(row, 17)); preset != catalogIds.end()) {
        ComPtr<IYolWatchFolderSetting> folder;
        if (SUCCEEDED(preset->second->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) && folder)
          took(closed->SetImporter(folder->GetImporterName(), folder->GetImporterGuid()));
        ComPtr<IYolCatalogInfoManager> store;
        if (SUCCEEDED(preset->second->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())))
          closed->SetOwner(store.Get());
        took(setter->AddPreset(preset->second->GetCatalogName(), preset->second->GetCatalogGuid()));
      }
      // The clip is in neither ids nor index yet, so nothing there has to be undone; the ComPtr
      // releases the record.
      if (!made) {
        stop = true;
        return;
      }
      closed->SetLogWriter(log_.Get());
      loaded.ids.push_back(clipId);
      loaded.index.emplace(clipId, std::move(clip));
    });
  });
}

// Runs one query per batch of ids and hands each row to the callback with the details of its clip.
// The prefix has to select ClipId as column 0 and end inside an open IN list, which the suffix
// closes. A row of a clip outside the index is dropped. A failed batch turns the result into
// E_FAIL, but the other batches are still read.
HRESULT CClipDatabaseImpl::ForEachDetailRow(DetailRows& rows, const char* prefix, const char* suffix,
                                            const wchar_t* what,
                                            const std::function<void(sqlite3_stmt*, ClipDetails&)>& row) {
  bool allRead = true;
  ForEachClipCacheBatch(rows.ids.size(), [&](std::size_t start, std::size_t count) {
    const std::string sql = MakeClipCacheInList(prefix, start, rows.ids.size(), suffix);
    sqlite3_stmt* const statement = batchQueries_.Get(sql, log_, what);
    if (!statement) {
      allRead = false;
      return;
    }
    for (std::size_t i = 0; i < count; ++i) sqlite3_bind_int(statement, static_cast<int>(i) + 1, rows.ids[start + i]);
    allRead &= ForEachClipCacheRow(statement, log_, what, [&](sqlite3_stmt* current) {
      const auto found = rows.index.find(sqlite3_column_int(current, 0));
      if (found != rows.index.end()) row(current, *found->second);
    });
  });
  return allRead ? S_OK : E_FAIL;
}

// A table that cannot be read is logged and fails the read; the other
// tables are read all the same.
HRESULT CClipDatabaseImpl::GetClipCopyInfo(DetailRows& rows) {
  // No order is asked for, so the copy paths arrive as SQLite happens to read them.
  return ForEachDetailRow(rows, "SELECT ClipId, CopyPath FROM t_clipcopy WHERE ClipId IN (", ");",
                          L"select from t_clipcopy in GetClipCopyInfo", [](sqlite3_stmt* row, ClipDetails& details) {
                            details.copyPaths.push_back(ClipCacheColumnText(row, 1));
                          });
}

HRESULT CClipDatabaseImpl::GetClipMovieInfo(DetailRows& rows) {
  // MovieIndex is sorted by but not selected: the order of the list is all that remains of it.
  // Rows with channel 0 index 1, channel 1 index 0 and channel 0 index 0 leave channel 0 with its
  // files as 0, then 1.
  return ForEachDetailRow(rows,
                          "SELECT ClipId, Channel, MoviePath, MovieDuration FROM t_channel_movie WHERE ClipId IN (",
                          ") ORDER BY MovieIndex;", L"select from t_channel_movie in GetClipMovieInfo",
                          [](sqlite3_stmt* row, ClipDetails& details) {
                            // The record refuses a channel beyond its last.
                            details.movies.push_back({static_cast<ULONG>(sqlite3_column_int(row, 1)),
                                                      ClipCacheColumnText(row, 2), sqlite3_column_int(row, 3)});
                          });
}

namespace {

// A user chapter through the richer interface when the clip offers it.
[[nodiscard]] HRESULT AddUserChapter(IYolClipUserMovieChapterInfo* chapters, IYolClipUserMovieChapterInfo2* chapters2,
                                     const std::wstring& stillPath, LONG channel, LONG time, LONGLONG time27MHz,
                                     const std::wstring& comment) {
  // Without the second interface the 27 MHz time and the comment have no place to go and are
  // dropped.
  return chapters2 ? chapters2->Add(stillPath.c_str(), channel, time, time27MHz, comment.c_str())
                   : chapters->Add(stillPath.c_str(), channel, time);
}

// Whether the object a row is read into was made. One that finds no memory
// fails the batch's read, as a row that finds none for its texts does,
// rather than leave the clip without it; so does a value set into it.
[[nodiscard]] bool MadeForRow(HRESULT made) {
  FailLoadWithoutMemory(made);
  return SUCCEEDED(made);
}

}  // namespace

HRESULT CClipDatabaseImpl::GetClipChapterInfo(DetailRows& rows) {
  return ForEachDetailRow(
      rows,
      "SELECT ClipId, Type, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment FROM t_chapter "
      "WHERE ClipId IN (",
      ");", L"select from t_chapter in GetClipChapterInfo", [](sqlite3_stmt* row, ClipDetails& details) {
        const LONG time = sqlite3_column_int(row, 2);
        // The numbers are those written at registration: 0 by RegisterClipChapterItem, 1 by
        // RegisterUserChapterItem, 2 by RegisterSceneChapterItem. A row of another type is ignored
        // without failing the read. Only type 1 takes the channel, the 27 MHz time and the comment
        // from the row.
        switch (sqlite3_column_int(row, 1)) {
          case 0:
            details.chapters.push_back({time, ClipCacheColumnText(row, 3)});
            break;
          case 1:
            details.userChapters.push_back({ClipCacheColumnText(row, 3), sqlite3_column_int(row, 4), time,
                                            sqlite3_column_int64(row, 5), ClipCacheColumnText(row, 6)});
            break;
          case 2:
            details.sceneChapters.push_back({time, ClipCacheColumnText(row, 3)});
            break;
          default:
            break;
        }
      });
}

HRESULT CClipDatabaseImpl::GetClipInOutInfo(DetailRows& rows) {
  return ForEachDetailRow(
      rows,
      "SELECT ClipId, InTime, OutTime, In27MHzFromRecordStart, Out27MHzFromRecordStart, InStillPath, OutStillPath, "
      "TrackId, PresetNo, OverlayParam FROM t_inout WHERE ClipId IN (",
      ");", L"select from t_inout in GetClipInOutInfo", [](sqlite3_stmt* row, ClipDetails& details) {
        // The values follow the fields of the entry, not the order of the columns: the preset
        // number and the track, columns 8 and 7, come first.
        details.inOuts.push_back({sqlite3_column_int(row, 8), sqlite3_column_int(row, 7), sqlite3_column_int(row, 1),
                                  sqlite3_column_int(row, 2), sqlite3_column_int64(row, 3),
                                  sqlite3_column_int64(row, 4), ClipCacheColumnText(row, 5),
                                  ClipCacheColumnText(row, 6), ClipCacheColumnText(row, 9)});
      });
}

// The select is built from MedicalColumns() and each row is read by walking the same list, so
// names and positions agree whatever the list holds. ClipId is column 0 and RecID column 1. RecID
// is a plain number, while every listed column passes through DecryptText.
HRESULT CClipDatabaseImpl::GetClipMedicalInfo(DetailRows& rows) {
  std::string prefix = "SELECT ClipId, RecID";
  for (const MedicalColumn& column : MedicalColumns()) prefix += std::string(", ") + column.name;
  prefix += " FROM t_medical3 WHERE ClipId IN (";
  return ForEachDetailRow(rows, prefix.c_str(), ");", L"select from t_medical3 in GetClipMedicalInfo",
                          [&](sqlite3_stmt* row, ClipDetails& details) {
                            ComPtr<IYolClipMedicalInfo> info;
                            if (!MadeForRow(CreateClipMedicalInfo(info.ReleaseAndGetAddressOf()))) return;
                            FailLoadWithoutMemory(info->SetRecID(sqlite3_column_int(row, 1)));
                            int index = 2;
                            for (const MedicalColumn& column : MedicalColumns()) {
                              // index moves on for each column, whatever its kind and whether or
                              // not its text can be parsed; otherwise every later column would be
                              // read one place off.
                              const std::wstring text = DecryptText(ClipCacheColumnText(row, index++), column.name);
                              switch (column.kind) {
                                case MedicalColumn::Kind::Sex: {
                                  LONG sex = 0;
                                  // A text that holds no number leaves the sex of the new record
                                  // unset.
                                  if (ParseDecimal(text, &sex)) FailLoadWithoutMemory(info->SetSex(sex));
                                  break;
                                }
                                case MedicalColumn::Kind::Date: {
                                  // The text is patient data: a refusal is not logged.
                                  SYSTEMTIME date{};
                                  if (ParseDateTimeText(text.c_str(), &date, nullptr))
                                    FailLoadWithoutMemory(info->SetDateOfBirth(&date));
                                  break;
                                }
                                case MedicalColumn::Kind::Text:
                                  // Only this kind goes through column.set; the two above need
                                  // their text converted first and have setters of their own.
                                  FailLoadWithoutMemory(((*info).*column.set)(text.c_str()));
                                  break;
                              }
                            }
                            // Handed over once all columns are through. Should a clip have several
                            // rows, the last one read replaces the others.
                            details.medical = std::move(info);
                          });
}

HRESULT CClipDatabaseImpl::GetClipDicomInfo(DetailRows& rows) {
  std::string prefix = "SELECT ClipId";
  for (const auto& column : DicomColumns()) prefix += std::string(", ") + column.name;
  prefix += " FROM t_dicom WHERE ClipId IN (";
  const HRESULT read = ForEachDetailRow(rows, prefix.c_str(), ");", L"select from t_dicom in GetClipDicomInfo",
                                        [&](sqlite3_stmt* row, ClipDetails& details) {
                                          ComPtr<IYolClipDicomInfo> info;
                                          if (!MadeForRow(CreateClipDicomInfo(info.ReleaseAndGetAddressOf()))) return;
                                          int index = 1;
                                          for (const auto& column : DicomColumns())
                                            FailLoadWithoutMemory(((*info).*column.set)(
                                                DecryptText(ClipCacheColumnText(row, index++), column.name).c_str()));
                                          details.dicom = std::move(info);
                                        });
  const HRESULT steps = GetClipDicomScheduledProcedureStepSequence(rows);
  return FAILED(read) ? read : steps;
}

// Each step is appended as its row arrives, so ORDER BY SequenceIndex is what restores the order
// in which RegisterDicomSpssItem numbered them.
HRESULT CClipDatabaseImpl::GetClipDicomScheduledProcedureStepSequence(DetailRows& rows) {
  std::string prefix = "SELECT ClipId";
  for (const auto& column : DicomStepColumns()) prefix += std::string(", ") + column.name;
  prefix += " FROM t_dicom_scheduled_procedure_step_sequence WHERE ClipId IN (";
  return ForEachDetailRow(
      rows, prefix.c_str(), ") ORDER BY SequenceIndex;",
      L"select from t_dicom_scheduled_procedure_step_sequence in GetClipDicomScheduledProcedureStepSequence",
      [&](sqlite3_stmt* row, ClipDetails& details) {
        // Steps of a clip without its DICOM row have nothing to join.
        if (!details.dicom) return;
        ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
        if (!MadeForRow(details.dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()))) return;
        // Column 0 is ClipId. From 1 on, the positions follow DicomStepColumns(), the list the
        // select was built from.
        int index = 1;
        for (const auto& column : DicomStepColumns())
          FailLoadWithoutMemory(
              ((*step).*column.set)(DecryptText(ClipCacheColumnText(row, index++), column.name).c_str()));
        FailLoadWithoutMemory(details.dicom->AddScheduledProcedureStepSequence(step.Get()));
      });
}

HRESULT CClipDatabaseImpl::GetClipTagTextInfo(DetailRows& rows) {
  return ForEachDetailRow(rows, "SELECT ClipId, TagType, TagText FROM t_tagtext WHERE ClipId IN (", ");",
                          L"select from t_tagtext in GetClipTagTextInfo", [](sqlite3_stmt* row, ClipDetails& details) {
                            details.tags.push_back({sqlite3_column_int(row, 1), ClipCacheColumnText(row, 2)});
                          });
}

namespace {

// The clip's rows of a table, found by the clip's identity.
constexpr char kIdentityCondition[] =
    " WHERE ClipId = (SELECT ClipId FROM t_clip WHERE CheckSum = ? AND ProjectPath = ? COLLATE CLIPPATH "
    "ORDER BY ClipId LIMIT 1);";

// Fills parameters 1 and 2 of kIdentityCondition, so a select put before that condition must have
// no parameters of its own. A null path is looked up as the empty text, which is how
// RegisterClipItem stores it. For a clip that is not stored the inner select yields NULL, which
// equals nothing, and the query returns no rows.
void BindIdentity(sqlite3_stmt* statement, IYolClipInfo* clip) {
  sqlite3_bind_int(statement, 1, clip->GetCheckSum());
  const LPCWSTR path = clip->GetProjectPath();
  BindClipCacheText(statement, 2, path ? path : L"");
}

}  // namespace

// Replaces the clip's user and scene chapters with the stored ones. The required interfaces are
// queried before the first Clear, so a clip that lacks one is returned unchanged. The clip's own
// chapters, type 0, are neither cleared nor added here.
HRESULT CClipDatabaseImpl::LoadUserChapter(IYolClipInfo* clip) {
  if (!clip) return E_POINTER;
  ComPtr<IYolClipUserMovieChapterInfo> chapters;
  ComPtr<IYolClipSceneMovieChapterInfo> scenes;
  if (const HRESULT hr = ComPtr<IYolClipInfo>(clip).As(chapters); FAILED(hr)) return hr;
  const auto chapters2 = platform::QueryAs<IYolClipUserMovieChapterInfo2>(chapters.Get());
  if (const HRESULT hr = ComPtr<IYolClipInfo>(clip).As(scenes); FAILED(hr)) return hr;
  if (const HRESULT hr = chapters->Clear(); FAILED(hr)) return hr;
  if (const HRESULT hr = scenes->Clear(); FAILED(hr)) return hr;
  constexpr wchar_t kWhat[] = L"select from t_chapter in LoadUserChapter";
  const std::string sql =
      std::string("SELECT Type, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment FROM t_chapter") +
      kIdentityCondition;
  const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
  if (!statement) return S_OK;
  BindIdentity(statement.get(), clip);
  // A chapter the clip does not take fails the load; the others are read.
  HRESULT taken = S_OK;
  (void)ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
    // ClipId is not selected here, so every position is one lower than in GetClipChapterInfo: Type
    // is 0 and Time is 1.
    const LONG time = sqlite3_column_int(row, 1);
    const std::wstring stillPath = ClipCacheColumnText(row, 2);
    const int type = sqlite3_column_int(row, 0);
    HRESULT added = S_OK;
    if (type == 1)
      added = AddUserChapter(chapters.Get(), chapters2.Get(), stillPath, sqlite3_column_int(row, 3), time,
                             sqlite3_column_int64(row, 4), ClipCacheColumnText(row, 5));
    else if (type == 2)
      added = scenes->Add(stillPath.c_str(), &time);
    // Each failure overwrites the one before, so the last is the one returned.
    if (FAILED(added)) taken = added;
  });
  return taken;
}

// Replaces the points of every in/out set of the clip with the stored ones. Both interfaces are
// needed, and they are queried before the first set is cleared, so a refused clip keeps its
// points.
HRESULT CClipDatabaseImpl::LoadUserInOut(IYolClipInfo* clip) {
  if (!clip) return E_POINTER;
  ComPtr<IYolClipUserMovieInOutInfo> inOut;
  if (const HRESULT hr = ComPtr<IYolClipInfo>(clip).As(inOut); FAILED(hr)) return hr;
  ComPtr<IYolClipUserMovieInOutPresetInfo> presets;
  if (FAILED(inOut.As(presets))) return E_NOINTERFACE;
  // Every number below the count is one of the clip's sets.
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) (void)presets->ClearPreset(preset);
  constexpr wchar_t kWhat[] = L"select from t_inout in LoadUserInOut";
  // Without ClipId in front, the positions are one lower than in GetClipInOutInfo: the track is
  // column 6 and the preset number column 7.
  const std::string sql = std::string(
                              "SELECT InTime, OutTime, In27MHzFromRecordStart, Out27MHzFromRecordStart, InStillPath, "
                              "OutStillPath, TrackId, PresetNo, OverlayParam FROM t_inout") +
                          kIdentityCondition;
  const SqliteStatement statement = PrepareClipCacheStatement(db_, sql.c_str(), log_, kWhat);
  if (!statement) return S_OK;
  BindIdentity(statement.get(), clip);
  // A stored point of a set the clip does not have is left out.
  (void)ForEachClipCacheRow(statement.get(), log_, kWhat, [&](sqlite3_stmt* row) {
    (void)presets->AddPresetInOut(sqlite3_column_int(row, 7), sqlite3_column_int(row, 6), sqlite3_column_int(row, 0),
                                  sqlite3_column_int(row, 1), sqlite3_column_int64(row, 2),
                                  sqlite3_column_int64(row, 3), ClipCacheColumnText(row, 4).c_str(),
                                  ClipCacheColumnText(row, 5).c_str(), ClipCacheColumnText(row, 8).c_str());
  });
  return S_OK;
}
