// Registers 100,000 generated clips (two channels of movie files, record,
// user and scene chapters, in/out ranges, copy paths, tags, medical and
// DICOM rows) for one preset in a new clip cache and closes it; saves the
// unchanged list again, loads the preset back and deletes all its clips;
// on a copy of the file as registered, removes the preset with its clips.
// Beside it, in the same run, SQLite's C API runs the same statements on a
// file of its own opened the same way: each distinct statement prepared
// once, its values bound, every result column read, the enciphered medical
// and DICOM texts deciphered with the store's cipher. Saving the unchanged
// list again is, on the peer's side, a plain loop over the clips running
// the same statements with the values it reads from them, comparing every
// row with its clip. Both sides run on the calling thread alone.
// Each step runs in rounds, ours and the peer's in turn, the side that goes
// first alternating; a round that changes the file starts from a new one
// (registering) or from a new copy (deleting from the file as loaded,
// removing from the file as registered). Each row prints the median of
// each side's rounds with the fastest and slowest in brackets and the
// median of the rounds' ratios. The list is also loaded once for a second
// preset of half the clips, to show the growth.
// Prints each figure, the ratios and whether loading meets its target (our
// median within 1 s) and the writes theirs (the median ratio within 2x);
// fails only when a measurement could not be made.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"

#include "BenchRequire.h"
#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheColumns.h"
#include "YolFileBrowser/clipcache/ClipCacheFile.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CDbTransaction.h"
#include "YolFileBrowser/store/DateTimeText.h"
#include "YolFileBrowser/store/GuidText.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Milliseconds;
using platform::ComPtr;

constexpr int kClips = 100000;
constexpr int kRounds = 5;

// Asks the clip for another of its interfaces. The result stays null when the clip does not have
// it, which LoadAllDetails tests for medical and DICOM data.
template <typename Interface>
ComPtr<Interface> As(IYolClipInfo* clip) {
  ComPtr<Interface> result;
  ComPtr<IYolClipInfo>(clip).As(result);
  return result;
}

ClipInfoList MakeClips() {
  ClipInfoList clips;
  clips.reserve(kClips);
  for (int i = 0; i < kClips; ++i) {
    const std::wstring n = std::to_wstring(i);
    ComPtr<IYolClipInfo> clip;
    bench::Require(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), "CreateClipInfoEntry");
    const auto closed = As<IYolClosedClipInfoSetter>(clip.Get());
    const auto additional = As<IYolClipAdditionalInfo>(clip.Get());
    As<IYolClipInfoSetter>(clip.Get())->SetCheckSum(static_cast<LONG>(i * 2654435761u));
    bench::Require(closed->SetProjectPath((L"/media/recordings/2026/case" + n + L"/project.hdp").c_str()),
                   "SetProjectPath");
    bench::Require(closed->SetTitle((L"Case " + n + L" laparoscopy").c_str()), "SetTitle");
    closed->SetDuration(600 + i % 3600);
    const SYSTEMTIME recorded{2026, static_cast<WORD>(1 + i % 12), 0, static_cast<WORD>(1 + i % 28), 10, 20, 30, 0};
    bench::Require(closed->SetRecordDate(&recorded), "SetRecordDate");
    bench::Require(additional->SetRegisterDate(&recorded), "SetRegisterDate");
    bench::Require(closed->AddChannelMovie(0, (L"/media/recordings/2026/case" + n + L"/a.mp4").c_str(), 300),
                   "AddChannelMovie");
    bench::Require(closed->AddChannelMovie(0, (L"/media/recordings/2026/case" + n + L"/b.mp4").c_str(), 300),
                   "AddChannelMovie");
    bench::Require(closed->AddChannelMovie(1, (L"/media/recordings/2026/case" + n + L"/c.mp4").c_str(), 600),
                   "AddChannelMovie");
    bench::Require(closed->AddChapter(60, (L"/media/stills/" + n + L"-0.jpg").c_str()), "AddChapter");
    bench::Require(closed->AddCopyPath((L"/backup/case" + n).c_str()), "AddCopyPath");
    bench::Require(closed->AddTagText(1, L"laparoscopy"), "AddTagText");
    closed->SetFileSize(1000000000LL + i);
    additional->SetClipValid(kClipValid);
    additional->SetLabel(kClipLabel2);
    bench::Require(additional->SetComment(L"routine"), "SetComment");
    bench::Require(additional->SetSingleThumbnail((L"/thumbs/" + n + L"_s.jpg").c_str()), "SetSingleThumbnail");
    bench::Require(additional->SetMultipleThumbnail((L"/thumbs/" + n + L"_m.jpg").c_str()), "SetMultipleThumbnail");
    ComPtr<IYolClipUserMovieChapterInfo2> chapters;
    As<IYolClipUserMovieChapterInfo>(clip.Get()).As(chapters);
    bench::Require(chapters->Add((L"/media/stills/" + n + L"-1.jpg").c_str(), 0, 120, 3240000000LL, L"incision"),
                   "Add");
    bench::Require(chapters->Add((L"/media/stills/" + n + L"-2.jpg").c_str(), 1, 240, 6480000000LL, L"closure"), "Add");
    const LONG sceneTime = 180;
    bench::Require(
        As<IYolClipSceneMovieChapterInfo>(clip.Get())->Add((L"/media/stills/" + n + L"-s.jpg").c_str(), &sceneTime),
        "Add");
    ComPtr<IYolClipUserMovieInOutPresetInfo> inOut;
    As<IYolClipUserMovieInOutInfo>(clip.Get()).As(inOut);
    for (LONG preset = 0; preset < 2; ++preset) {
      bench::Require(inOut->ClearPreset(preset), "ClearPreset");
      bench::Require(inOut->AddPresetInOut(preset, 0, 100, 200, 2700000000LL, 5400000000LL, L"", L"", L""),
                     "AddPresetInOut");
    }
    ComPtr<IYolClipMedicalInfo> medical;
    bench::Require(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), "CreateClipMedicalInfo");
    medical->SetRecID(i);
    bench::Require(medical->SetPatientID((L"P" + n).c_str()), "SetPatientID");
    bench::Require(medical->SetPatientName((L"Patient " + n).c_str()), "SetPatientName");
    medical->SetSex(1 + i % 2);
    bench::Require(medical->SetDateOfBirth(&recorded), "SetDateOfBirth");
    bench::Require(medical->SetDepartment(L"Surgery"), "SetDepartment");
    bench::Require(medical->SetOperatingSurgeon1(L"Dr. A"), "SetOperatingSurgeon1");
    closed->SetMedicalInfo(medical.Get());
    ComPtr<IYolClipDicomInfo> dicom;
    bench::Require(CreateClipDicomInfo(dicom.ReleaseAndGetAddressOf()), "CreateClipDicomInfo");
    bench::Require(dicom->SetStudyInstanceUID((L"1.2.392.200036." + n).c_str()), "SetStudyInstanceUID");
    bench::Require(dicom->SetPatientName((L"Patient^" + n).c_str()), "SetPatientName");
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    bench::Require(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()),
                   "CreateScheduledProcedureStepSequence");
    bench::Require(step->SetModality(L"ES"), "SetModality");
    bench::Require(dicom->AddScheduledProcedureStepSequence(step.Get()), "AddScheduledProcedureStepSequence");
    closed->SetDicomInfo(dicom.Get());
    clips.push_back(std::move(clip));
  }
  return clips;
}

// A SQL literal of a text.
std::string Literal(const std::wstring& text) {
  std::string out = "'";
  for (const char c : platform::WideToUtf8(text)) {
    // A quote inside the text is doubled, as SQL wants: O'Neil becomes 'O''Neil'. BindLiterals
    // turns it back.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}
// A null pointer gives the empty literal ''.
std::string Literal(LPCWSTR text) { return Literal(std::wstring(text ? text : L"")); }

// The rows of the details of a clip made by MakeClips.
constexpr std::size_t kDetailsPerClip = 3 + 1 + 1 + 1 + 2 + 1 + 2 + 1 + 1 + 1;

// Asks the loaded clip for each of its details, as a view that shows them
// would; the number of rows found.
std::size_t LoadAllDetails(IYolClipInfo* clip) {
  std::size_t rows = 0;
  const auto channels = As<IYolClipMultiChannelMovieInfo>(clip);
  for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
    LONG count = 0;
    bench::Require(channels->GetMovieCount(channel, &count), "GetMovieCount");
    rows += static_cast<std::size_t>(count);
  }
  rows += clip->GetChapterCount() + As<IYolClipCopyInfo>(clip)->GetCopyPathCount() +
          As<IYolClipTagTextInfo>(clip)->GetTagCount();
  rows += As<IYolClipUserMovieChapterInfo>(clip)->GetCount() + As<IYolClipSceneMovieChapterInfo>(clip)->GetCount();
  ComPtr<IYolClipUserMovieInOutPresetInfo> inOut;
  As<IYolClipUserMovieInOutInfo>(clip).As(inOut);
  rows += static_cast<std::size_t>(inOut->GetPresetInOutCount(0) + inOut->GetPresetInOutCount(1));
  if (const auto medical = As<IYolClipMedicalInfo>(clip)) rows += *medical->GetPatientName() ? 1 : 0;
  if (const auto dicom = As<IYolClipDicomInfo>(clip))
    rows += static_cast<std::size_t>(1 + dicom->GetScheduledProcedureStepSequenceCount());
  return rows;
}

// Joins at most 1000 values from start on: start 2000 takes entries 2000 to 2999. A start past the
// end gives an empty list.
std::string InList(const std::vector<std::string>& values, std::size_t start) {
  std::string list;
  for (std::size_t i = start; i < values.size() && i < start + 1000; ++i) list += (list.empty() ? "" : ",") + values[i];
  return list;
}

// The statements the store runs to register the clips of a new file for
// the preset, with the values as literals.
std::string RegistrationScript(const ClipInfoList& clips, const std::string& guid, IYolCryptString* cipher) {
  const auto secret = [&](LPCWSTR text) { return Literal(text && *text ? cipher->Encrypt(text) : L""); };
  std::string sql = "BEGIN IMMEDIATE;\nSELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = " + guid +
                    ";\nINSERT INTO t_catalog_id (CatalogGuid) VALUES (" + guid + ");\n";
  std::vector<std::string> checkSums;
  for (const auto& clip : clips) checkSums.push_back(std::to_string(clip->GetCheckSum()));
  for (std::size_t start = 0; start < clips.size(); start += 1000)
    sql += "SELECT ClipId, CheckSum, ProjectPath FROM t_clip WHERE CheckSum IN (" + InList(checkSums, start) +
           ") ORDER BY ClipId;\n";
  for (std::size_t i = 0; i < clips.size(); ++i) {
    IYolClipInfo* clip = clips[i].Get();
    const std::string id = std::to_string(i + 1);
    const auto additional = As<IYolClipAdditionalInfo>(clip);
    SYSTEMTIME date{};
    bench::Require(clip->GetRecordDate(&date), "GetRecordDate");
    const std::string recorded = Literal(FormatDateTimeTextOrEmpty(&date));
    sql +=
        "INSERT INTO t_clip (CheckSum, ProjectPath, Title, Duration, RecordDate, ClipValid, Label, SpecialLabel, "
        "RegisterDate, PosterFrame, SingleThumbnail, MultipleThumbnail, Comment, ClipCaps, ClipType, FileSize) "
        "VALUES (" +
        std::to_string(clip->GetCheckSum()) + "," + Literal(clip->GetProjectPath()) + "," + Literal(clip->GetTitle()) +
        "," + std::to_string(clip->GetDuration()) + "," + recorded + ",1," +
        std::to_string(static_cast<int>(additional->GetLabel())) + ",0," + recorded + ",-1," +
        Literal(additional->GetSingleThumbnail()) + "," + Literal(additional->GetMultipleThumbnail()) + "," +
        Literal(additional->GetComment()) + ",0,65536," + std::to_string(clip->GetFileSize()) + ");\n";
    sql += "INSERT INTO t_clipcopy (ClipId, CopyPath) VALUES (" + id + "," +
           Literal(As<IYolClipCopyInfo>(clip)->GetCopyPath(0)) + ");\n";
    const auto channels = As<IYolClipMultiChannelMovieInfo>(clip);
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      LONG count = 0;
      bench::Require(channels->GetMovieCount(channel, &count), "GetMovieCount");
      for (LONG index = 0; index < count; ++index) {
        LPCWSTR path = nullptr;
        LONG duration = 0;
        bench::Require(channels->GetMoviePath(channel, static_cast<ULONG>(index), &path), "GetMoviePath");
        bench::Require(channels->GetMovieDuration(channel, static_cast<ULONG>(index), &duration), "GetMovieDuration");
        sql += "INSERT INTO t_channel_movie (ClipId, Channel, MovieIndex, MoviePath, MovieDuration) VALUES (" + id +
               "," + std::to_string(channel) + "," + std::to_string(index) + "," + Literal(path) + "," +
               std::to_string(duration) + ");\n";
      }
    }
    const auto chapter = [&](int type, LONG time, LPCWSTR still, LONG channel, LONGLONG time27, LPCWSTR comment) {
      sql +=
          "INSERT INTO t_chapter (ClipId, Type, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment) "
          "VALUES (" +
          id + "," + std::to_string(type) + "," + std::to_string(time) + "," + Literal(still) + "," +
          std::to_string(channel) + "," + std::to_string(time27) + "," + Literal(comment) + ");\n";
    };
    LPCWSTR still = nullptr;
    chapter(0, clip->GetChapter(0, &still), still, 0, -1, L"");
    ComPtr<IYolClipUserMovieChapterInfo2> chapters;
    As<IYolClipUserMovieChapterInfo>(clip).As(chapters);
    for (ULONG c = 0; c < 2; ++c) {
      LPCWSTR comment = nullptr;
      LONG channel = 0, time = 0;
      LONGLONG time27 = 0;
      bench::Require(chapters->Get(c, &still, &channel, &time, &time27, &comment), "Get");
      chapter(1, time, still, channel, time27, comment);
    }
    const LONG sceneTime = As<IYolClipSceneMovieChapterInfo>(clip)->Get(0, &still);
    chapter(2, sceneTime, still, 0, -1, L"");
    for (int preset = 0; preset < kClipInOutPresetCount; ++preset)
      sql +=
          "INSERT INTO t_inout (ClipId, InTime, OutTime, In27MHzFromRecordStart, Out27MHzFromRecordStart, "
          "InStillPath, OutStillPath, TrackId, PresetNo, OverlayParam) VALUES (" +
          id + (preset < 2 ? ",100,200,2700000000,5400000000,'','',0," : ",-1,-1,-1,-1,'','',-1,") +
          std::to_string(preset) + ",'');\n";
    const auto medical = As<IYolClipMedicalInfo>(clip);
    std::string values = id + "," + std::to_string(medical->GetRecID());
    for (const MedicalColumn& column : MedicalColumns()) {
      std::wstring text;
      if (column.kind == MedicalColumn::Kind::Sex)
        text = std::to_wstring(medical->GetSex());
      else if (column.kind == MedicalColumn::Kind::Date && SUCCEEDED(medical->GetDateOfBirth(&date)))
        text = FormatDateTimeTextOrEmpty(&date);
      else if (column.kind == MedicalColumn::Kind::Text)
        text = ((*medical).*column.get)();
      values += "," + secret(text.c_str());
    }
    sql += MedicalInsertSql().replace(MedicalInsertSql().find("VALUES ("), std::string::npos,
                                      "VALUES (" + values + ");\n");
    const auto dicom = As<IYolClipDicomInfo>(clip);
    values = id;
    for (const auto& column : DicomColumns()) values += "," + secret(((*dicom).*column.get)());
    sql += DicomInsertSql().replace(DicomInsertSql().find("VALUES ("), std::string::npos, "VALUES (" + values + ");\n");
    ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
    bench::Require(dicom->GetScheduledProcedureStepSequence(0, step.ReleaseAndGetAddressOf()),
                   "GetScheduledProcedureStepSequence");
    values = id + ",0";
    for (const auto& column : DicomStepColumns()) values += "," + secret(((*step).*column.get)());
    sql += DicomStepInsertSql().replace(DicomStepInsertSql().find("VALUES ("), std::string::npos,
                                        "VALUES (" + values + ");\n");
    sql += "INSERT INTO t_tagtext (ClipId, TagType, TagText) VALUES (" + id + ",1,'laparoscopy');\n";
  }
  sql += "SELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = " + guid +
         ";\nSELECT ClipId FROM t_clip_cache WHERE CatalogId = 1;\n";
  for (std::size_t i = 0; i < clips.size(); ++i)
    sql += "INSERT INTO t_clip_cache (CatalogId, ClipId) VALUES (1," + std::to_string(i + 1) + ");\n";
  return sql + "COMMIT;\n";
}

// The statements of loading the preset: the clips of its links, then,
// with details, each dependent table in lists of 1000 clip numbers.
std::string LoadScript(std::size_t clips, bool details) {
  std::string sql =
      "BEGIN IMMEDIATE;\nSELECT t_clip.ClipId, CheckSum, ProjectPath, Title, Duration, RecordDate, ClipValid, Label, "
      "SpecialLabel, RegisterDate, PosterFrame, SingleThumbnail, MultipleThumbnail, Comment, ClipCaps, ClipType, "
      "FileSize, t_clip_cache.CatalogId FROM t_clip INNER JOIN t_clip_cache ON t_clip.ClipId = t_clip_cache.ClipId "
      "WHERE t_clip_cache.CatalogId IN (1);\n";
  // Without details the script ends after the clip query; main uses this form as the peer of the
  // list load alone.
  if (!details) return sql + "COMMIT;\n";
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < clips; ++i) ids.push_back(std::to_string(i + 1));
  // The column names come from the tables the cache itself uses, so a column added there is read
  // here as well.
  std::string medical = "SELECT ClipId, RecID";
  for (const MedicalColumn& column : MedicalColumns()) medical += std::string(", ") + column.name;
  std::string dicom = "SELECT ClipId";
  for (const auto& column : DicomColumns()) dicom += std::string(", ") + column.name;
  std::string steps = "SELECT ClipId";
  for (const auto& column : DicomStepColumns()) steps += std::string(", ") + column.name;
  const std::pair<std::string, std::string> loaders[] = {
      {"SELECT ClipId, CopyPath FROM t_clipcopy WHERE ClipId IN (", ");"},
      {"SELECT ClipId, Channel, MoviePath, MovieDuration FROM t_channel_movie WHERE ClipId IN (",
       ") ORDER BY MovieIndex;"},
      {"SELECT ClipId, Type, Time, StillPath, Channel, Time27MHzFromRecordStart, UserComment FROM t_chapter WHERE "
       "ClipId IN (",
       ");"},
      {"SELECT ClipId, InTime, OutTime, In27MHzFromRecordStart, Out27MHzFromRecordStart, InStillPath, OutStillPath, "
       "TrackId, PresetNo, OverlayParam FROM t_inout WHERE ClipId IN (",
       ");"},
      {medical + " FROM t_medical3 WHERE ClipId IN (", ");"},
      {dicom + " FROM t_dicom WHERE ClipId IN (", ");"},
      {steps + " FROM t_dicom_scheduled_procedure_step_sequence WHERE ClipId IN (", ") ORDER BY SequenceIndex;"},
      {"SELECT ClipId, TagType, TagText FROM t_tagtext WHERE ClipId IN (", ");"},
  };
  // Eight tables in batches of 1000 make 800 queries for 100,000 clips.
  for (const auto& [prefix, suffix] : loaders)
    for (std::size_t start = 0; start < clips; start += 1000) sql += prefix + InList(ids, start) + suffix + "\n";
  return sql + "COMMIT;\n";
}

// The ten deletions of a batch of clip numbers (the clips' rows, then every
// preset's links).
std::string DeleteBatches(std::size_t clips, bool withLinks) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < clips; ++i) ids.push_back(std::to_string(i + 1));
  std::vector<std::string> tables{"t_clip",     "t_clipcopy", "t_channel_movie",
                                  "t_chapter",  "t_inout",    "t_tagtext",
                                  "t_medical3", "t_dicom",    "t_dicom_scheduled_procedure_step_sequence"};
  // RemoveScript deletes the links by preset number before it gets here, so it leaves this table
  // out.
  if (withLinks) tables.push_back("t_clip_cache");
  std::string sql;
  // With links that is ten deletions for each batch, 1000 for 100,000 clips; without them 900.
  for (std::size_t start = 0; start < clips; start += 1000)
    for (const std::string& table : tables)
      sql += "DELETE FROM " + table + " WHERE ClipId IN (" + InList(ids, start) + ");\n";
  return sql;
}

// The statements of deleting every clip of the preset by its identity.
std::string DeleteScript(const ClipInfoList& clips, const std::string& guid) {
  // The caller names its clips by check sum and path, so their numbers have to be looked up before
  // anything can be deleted by number.
  std::string sql = "BEGIN IMMEDIATE;\nSELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = " + guid + ";\n";
  std::vector<std::string> checkSums;
  for (const auto& clip : clips) checkSums.push_back(std::to_string(clip->GetCheckSum()));
  for (std::size_t start = 0; start < clips.size(); start += 1000)
    sql += "SELECT ClipId, CheckSum, ProjectPath FROM t_clip WHERE CheckSum IN (" + InList(checkSums, start) +
           ") ORDER BY ClipId;\n";
  return sql + DeleteBatches(clips.size(), true) + "COMMIT;\n";
}

// The statements of removing the preset and the clips only it links.
std::string RemoveScript(std::size_t clips, const std::string& guid) {
  // The clips that no other preset links are selected before the links are deleted; afterwards
  // that query would find none.
  return "BEGIN IMMEDIATE;\nSELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = " + guid +
         ";\nDELETE FROM t_catalog_id WHERE CatalogId = 1;\n"
         "SELECT DISTINCT ClipId FROM t_clip_cache AS link WHERE CatalogId = 1 AND NOT EXISTS "
         "(SELECT 1 FROM t_clip_cache AS other WHERE other.ClipId = link.ClipId AND other.CatalogId <> 1);\n"
         "DELETE FROM t_clip_cache WHERE CatalogId = 1;\n" +
         DeleteBatches(clips, false) + "COMMIT;\n";
}

// A statement of a script with its literals taken out as bound values: the
// statement as a C API user with prepared statements runs it.
struct BoundStatement {
  std::string sql;
  std::vector<std::variant<std::int64_t, std::string>> values;
  // The first result column of the enciphered texts, -1 for none.
  int secretsFrom = -1;
};

// The cast matters because isalnum is undefined for negative values, which the bytes of UTF-8 text
// can be where char is signed.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Splits the script into statements and replaces each text and integer
// literal by a parameter.
std::vector<BoundStatement> BindLiterals(const std::string& script) {
  // Starts with one empty statement and adds another at each semicolon. For example VALUES
  // (7,'a',-1); becomes VALUES (?,?,?); with the values 7, a and -1.
  std::vector<BoundStatement> statements(1);
  for (std::size_t i = 0; i < script.size(); ++i) {
    BoundStatement& current = statements.back();
    const char c = script[i];
    // The last character written to the statement, not the last one read. It keeps digits inside
    // names in place: the 3 of t_medical3 follows a letter and stays.
    const char before = current.sql.empty() ? ' ' : current.sql.back();
    // A minus is a sign only straight after a comma or an opening bracket and before a digit, as
    // in ,-1.
    const bool negative =
        c == '-' && i + 1 < script.size() && IsDigit(script[i + 1]) && (before == ',' || before == '(');
    if (c == '\'') {
      std::string text;
      // Runs to the closing quote, which is one not followed by another. Semicolons and digits
      // inside a text are passed over here, so they neither end a statement nor become values.
      for (++i; i < script.size() && !(script[i] == '\'' && (i + 1 == script.size() || script[i + 1] != '\'')); ++i) {
        // Skips the first quote of a doubled pair, so 'O''Neil' is bound as O'Neil.
        if (script[i] == '\'') ++i;
        text += script[i];
      }
      current.sql += '?';
      current.values.emplace_back(std::move(text));
    } else if ((IsDigit(c) && !IsIdentifierChar(before)) || negative) {
      std::size_t end = i + 1;
      while (end < script.size() && IsDigit(script[end])) ++end;
      // Read as 64 bits, because the 27 MHz times such as 5400000000 do not fit in 32.
      current.values.emplace_back(std::stoll(script.substr(i, end - i)));
      current.sql += '?';
      // Stays on the last digit, since the loop itself moves on by one.
      i = end - 1;
    } else if (c == ';') {
      current.sql += ';';
      statements.emplace_back();
    } else if (c != '\n' || !current.sql.empty()) {
      // A line break at the start of a statement is dropped. Otherwise the same statement would
      // have a different text at the start of the script and after another one, and would be
      // prepared twice.
      current.sql += c;
    }
  }
  // What follows the last semicolon is no statement when it is empty.
  if (statements.back().sql.empty()) statements.pop_back();
  return statements;
}

// Marks the enciphered columns of the loading statements: every column of
// the medical, DICOM and DICOM step rows after their numbers.
std::vector<BoundStatement> WithSecrets(std::vector<BoundStatement> statements) {
  const std::pair<const char*, int> tables[] = {
      {" FROM t_medical3 ", 2}, {" FROM t_dicom ", 1}, {" FROM t_dicom_scheduled_procedure_step_sequence ", 1}};
  for (BoundStatement& statement : statements)
    for (const auto& [from, first] : tables)
      if (statement.sql.starts_with("SELECT ") && statement.sql.find(from) != std::string::npos)
        statement.secretsFrom = first;
  return statements;
}

// Milliseconds of SQLite's C API running the statements on the clip cache
// file of the data folder: each distinct statement prepared once, its
// values bound, every result column read and each enciphered text
// deciphered with the store's cipher; -1 when a statement fails. closeMs,
// when given, receives the milliseconds of closing the file.
double PeerRun(const fs::path& dataFolder, const std::vector<BoundStatement>& statements,
               IYolCryptString* cipher = nullptr, double* closeMs = nullptr) {
  sqlite3* db = nullptr;
  std::string path;
  if (FAILED(OpenClipCacheFile(platform::Utf8ToWide(dataFolder.string()).c_str(), &db, &path))) return -1.0;
  std::unordered_map<std::string, sqlite3_stmt*> prepared;
  bool ok = true;
  const auto begin = Clock::now();
  for (const BoundStatement& statement : statements) {
    sqlite3_stmt*& handle = prepared[statement.sql];
    if (!handle && sqlite3_prepare_v2(db, statement.sql.c_str(), -1, &handle, nullptr) != SQLITE_OK) {
      ok = false;
      break;
    }
    for (std::size_t v = 0; v < statement.values.size(); ++v) {
      const int index = static_cast<int>(v + 1);
      if (const auto* number = std::get_if<std::int64_t>(&statement.values[v]))
        sqlite3_bind_int64(handle, index, *number);
      else
        sqlite3_bind_text(handle, index, std::get<std::string>(statement.values[v]).c_str(), -1, SQLITE_STATIC);
    }
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(handle)) == SQLITE_ROW)
      for (int column = 0; column < sqlite3_column_count(handle); ++column) {
        if (sqlite3_column_type(handle, column) != SQLITE_TEXT) {
          sqlite3_column_int64(handle, column);
          continue;
        }
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(handle, column));
        if (cipher && statement.secretsFrom >= 0 && column >= statement.secretsFrom && *text)
          cipher->Decrypt(
              platform::Utf16ToWide({text, sqlite3_column_bytes16(handle, column) / sizeof(char16_t)}).c_str());
      }
    sqlite3_reset(handle);
    if (stepped != SQLITE_DONE) {
      ok = false;
      break;
    }
  }
  const double elapsed = Milliseconds(Clock::now() - begin);
  if (!ok) std::fprintf(stderr, "peer statement failed: %s\n", sqlite3_errmsg(db));
  for (const auto& [sql, handle] : prepared) sqlite3_finalize(handle);
  const auto closing = Clock::now();
  CloseClipCacheFile(db, path, nullptr);
  if (closeMs) *closeMs = Milliseconds(Clock::now() - closing);
  return ok ? elapsed : -1.0;
}

// Text of a result column as UTF-16.
std::u16string_view Column16(sqlite3_stmt* row, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(row, column));
  return text ? std::u16string_view(text, static_cast<std::size_t>(sqlite3_column_bytes16(row, column)) / 2)
              : std::u16string_view();
}

// Whether a clip's path equals a stored path without regard to case.
bool SamePath(LPCWSTR path, std::u16string_view stored) {
  const std::wstring_view listed(path ? path : L"");
  return listed.size() == stored.size() &&
         std::equal(listed.begin(), listed.end(), stored.begin(), [](wchar_t a, char16_t b) {
           return a == b || std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
         });
}

// Milliseconds of SQLite's C API saving the unchanged list again on the
// peer's file in a plain loop: the statements the store runs, each
// prepared once, bound with values read from the clips, every row compared
// with the clip it belongs to (paths without regard to case); -1 when a
// statement fails or a clip would need a row written.
double PeerSaveAgain(const fs::path& dataFolder, const ClipInfoList& clips, const GUID& guid) {
  sqlite3* db = nullptr;
  std::string path;
  if (FAILED(OpenClipCacheFile(platform::Utf8ToWide(dataFolder.string()).c_str(), &db, &path))) return -1.0;
  const auto begin = Clock::now();
  std::vector<sqlite3_stmt*> prepared;
  const auto prepare = [&](const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) prepared.push_back(statement);
    return statement;
  };
  const auto run = [](sqlite3_stmt* statement, const auto& row) {
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_reset(statement);
    return stepped == SQLITE_DONE;
  };
  std::string places;
  for (std::size_t i = 0; i < 1000; ++i) places += i ? ",?" : "?";
  sqlite3_stmt* const begun = prepare("BEGIN IMMEDIATE;");
  sqlite3_stmt* const preset = prepare("SELECT CatalogId FROM t_catalog_id WHERE CatalogGuid = ?;");
  sqlite3_stmt* const byCheckSum =
      prepare("SELECT ClipId, CheckSum, ProjectPath FROM t_clip WHERE CheckSum IN (" + places + ") ORDER BY ClipId;");
  sqlite3_stmt* const byId =
      prepare("SELECT ClipId, Duration, FileSize, ClipValid, ClipType FROM t_clip WHERE ClipId IN (" + places + ");");
  sqlite3_stmt* const copies = prepare("SELECT CopyPath FROM t_clipcopy WHERE ClipId = ?;");
  sqlite3_stmt* const movies = prepare("SELECT MoviePath FROM t_channel_movie WHERE ClipId = ?;");
  sqlite3_stmt* const links = prepare("SELECT ClipId FROM t_clip_cache WHERE CatalogId = ?;");
  sqlite3_stmt* const committed = prepare("COMMIT;");
  if (prepared.size() != 8 || clips.size() % 1000 != 0) {
    for (sqlite3_stmt* statement : prepared) sqlite3_finalize(statement);
    CloseClipCacheFile(db, path, nullptr);
    return -1.0;
  }
  bool ok = run(begun, [](sqlite3_stmt*) {});
  int catalogId = -1;
  const std::string guidText = platform::WideToUtf8(FormatGuidText(guid));
  sqlite3_bind_text(preset, 1, guidText.c_str(), -1, SQLITE_STATIC);
  ok = ok && run(preset, [&](sqlite3_stmt* row) { catalogId = sqlite3_column_int(row, 0); }) && catalogId > 0;
  // The stored clips of the check sums, then each clip's own.
  std::unordered_multimap<int, std::pair<int, std::u16string>> stored;
  stored.reserve(clips.size());
  for (std::size_t start = 0; ok && start < clips.size(); start += 1000) {
    for (int i = 0; i < 1000; ++i) sqlite3_bind_int(byCheckSum, i + 1, clips[start + i]->GetCheckSum());
    ok = run(byCheckSum, [&](sqlite3_stmt* row) {
      stored.emplace(sqlite3_column_int(row, 1),
                     std::pair(sqlite3_column_int(row, 0), std::u16string(Column16(row, 2))));
    });
  }
  std::map<int, IYolClipInfo*> existing;
  for (const auto& clip : clips) {
    const auto additional = As<IYolClipAdditionalInfo>(clip.Get());
    if (additional && additional->GetClipValid() == kClipNotValid) continue;
    const auto [first, last] = stored.equal_range(clip->GetCheckSum());
    const auto match = std::find_if(
        first, last, [&](const auto& entry) { return SamePath(clip->GetProjectPath(), entry.second.second); });
    if (match == last)
      ok = false;
    else
      existing.emplace(match->second.first, clip.Get());
  }
  // Nothing of an unchanged clip differs from its rows.
  std::vector<int> ids;
  for (const auto& entry : existing) ids.push_back(entry.first);
  for (std::size_t start = 0; ok && start < ids.size(); start += 1000) {
    for (int i = 0; i < 1000; ++i) sqlite3_bind_int(byId, i + 1, ids[start + i]);
    ok = run(byId, [&](sqlite3_stmt* row) {
      IYolClipInfo* clip = existing[sqlite3_column_int(row, 0)];
      const auto additional = As<IYolClipAdditionalInfo>(clip);
      if (sqlite3_column_int(row, 1) != clip->GetDuration() || sqlite3_column_int64(row, 2) != clip->GetFileSize() ||
          sqlite3_column_int(row, 3) != (additional ? additional->GetClipValid() : kClipValid) ||
          static_cast<DWORD>(sqlite3_column_int64(row, 4)) != clip->GetClipType())
        ok = false;
    });
  }
  for (const auto& [clipId, clip] : existing) {
    if (!ok) break;
    const auto copyInfo = As<IYolClipCopyInfo>(clip);
    std::vector<LPCWSTR> listed;
    for (ULONG i = 0; i < copyInfo->GetCopyPathCount(); ++i) listed.push_back(copyInfo->GetCopyPath(i));
    const auto strike = [&](sqlite3_stmt* row) {
      const auto found = std::find_if(listed.begin(), listed.end(),
                                      [&](LPCWSTR listedPath) { return SamePath(listedPath, Column16(row, 0)); });
      if (found != listed.end()) listed.erase(found);
    };
    sqlite3_bind_int(copies, 1, clipId);
    ok = run(copies, strike) && listed.empty();
    const auto channels = As<IYolClipMultiChannelMovieInfo>(clip);
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      LONG count = 0;
      bench::Require(channels->GetMovieCount(channel, &count), "GetMovieCount");
      for (LONG index = 0; index < count; ++index) {
        LPCWSTR moviePath = nullptr;
        bench::Require(channels->GetMoviePath(channel, static_cast<ULONG>(index), &moviePath), "GetMoviePath");
        listed.push_back(moviePath);
      }
    }
    sqlite3_bind_int(movies, 1, clipId);
    ok = ok && run(movies, strike) && listed.empty();
  }
  // Every link is there already.
  std::unordered_set<int> unlinked(ids.begin(), ids.end());
  sqlite3_bind_int(links, 1, catalogId);
  ok = ok && run(links, [&](sqlite3_stmt* row) { unlinked.erase(sqlite3_column_int(row, 0)); }) && unlinked.empty();
  ok = run(committed, [](sqlite3_stmt*) {}) && ok;
  const double elapsed = Milliseconds(Clock::now() - begin);
  if (!ok) std::fprintf(stderr, "the peer's save again failed: %s\n", sqlite3_errmsg(db));
  for (sqlite3_stmt* statement : prepared) sqlite3_finalize(statement);
  CloseClipCacheFile(db, path, nullptr);
  return ok ? elapsed : -1.0;
}

struct Cache {
  sqlite3* db = nullptr;
  std::string path;
  std::unique_ptr<CClipDatabaseImpl> store;
  explicit Cache(const fs::path& dataFolder) {
    bench::Require(OpenClipCacheFile(platform::Utf8ToWide(dataFolder.string()).c_str(), &db, &path),
                   "OpenClipCacheFile");
    store = std::make_unique<CClipDatabaseImpl>(db, nullptr);
    CDbTransaction transaction(nullptr, db);
    bench::Require(store->CreateTables(), "CreateTables");
  }
  ~Cache() { Close(); }
  // Milliseconds of closing the file.
  double Close() {
    const auto begin = Clock::now();
    store.reset();
    if (db) CloseClipCacheFile(db, path, nullptr);
    db = nullptr;
    return Milliseconds(Clock::now() - begin);
  }
};

double Save(Cache& cache, IYolCatalogInfo* preset, const ClipInfoList& clips) {
  const auto begin = Clock::now();
  CDbTransaction transaction(nullptr, cache.db);
  bench::Require(cache.store->RegisterCatalogId(*preset->GetCatalogGuid()), "RegisterCatalogId");
  std::vector<INT> ids;
  bench::Require(cache.store->RegisterClipInfo(clips, ids), "RegisterClipInfo");
  INT catalogId = 0;
  if (FAILED(cache.store->GetCatalogId(*preset->GetCatalogGuid(), &catalogId))) {
    std::fprintf(stderr, "the preset has no number\n");
    return -1.0;
  }
  bench::Require(cache.store->UpdateClipCache(catalogId, ids, false), "UpdateClipCache");
  if (FAILED(transaction.End()) || ids.size() != clips.size()) {
    std::fprintf(stderr, "save failed: %zu numbers\n", ids.size());
    return -1.0;
  }
  return Milliseconds(Clock::now() - begin);
}

// Times one call of the store in its own transaction; -1 when it or the
// commit failed.
template <typename Call>
double Timed(Cache& cache, Call call) {
  const auto begin = Clock::now();
  CDbTransaction transaction(nullptr, cache.db);
  const HRESULT result = call(*cache.store);
  // End is called only when the call itself succeeded, so a failed call is not committed here.
  if (FAILED(result) || FAILED(transaction.End())) return -1.0;
  return Milliseconds(Clock::now() - begin);
}

// The number of rows of t_clip, or -1.
long long StoredClips(sqlite3* db) {
  // Stays -1 if the query fails and the callback does not run. The callback cannot capture
  // anything, being a plain C function, so it gets the address of count as its context.
  long long count = -1;
  sqlite3_exec(
      db, "SELECT count(*) FROM t_clip;",
      [](void* context, int, char** values, char**) {
        *static_cast<long long*>(context) = values[0] ? std::atoll(values[0]) : -1;
        // Any other value would make sqlite3_exec stop with an error.
        return 0;
      },
      &count, nullptr);
  return count;
}

// The number of rows of t_clip in the peer's file of the data folder, or -1.
long long PeerClips(const fs::path& dataFolder) {
  sqlite3* db = nullptr;
  std::string path;
  if (FAILED(OpenClipCacheFile(platform::Utf8ToWide(dataFolder.string()).c_str(), &db, &path))) return -1;
  const long long count = StoredClips(db);
  CloseClipCacheFile(db, path, nullptr);
  return count;
}

constexpr const char* kPeer = "C API: same statements prepared once, values bound";

void PrintWrite(const bench::RoundsTable& table, const char* step, const bench::Rounds& rounds) {
  table.Row(step, rounds, kPeer, rounds.Ratio().median <= 2.0 ? "within 2x" : "over 2x");
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("ClipCacheBench-" + std::to_string(getpid()));
  fs::create_directories(folder / "registry");
  fs::create_directories(folder / "runtime");
  setenv("VYRA_REGISTRY_FOLDER", (folder / "registry").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);

  const ClipInfoList clips = MakeClips();
  ComPtr<IYolCatalogInfo> preset;
  bench::Require(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Bench", kCatalogTypeUser, nullptr, nullptr),
                 "CreateCatalogInfo");
  const GUID& presetGuid = *preset->GetCatalogGuid();
  const std::string guid = "'" + platform::WideToUtf8(FormatGuidText(presetGuid)) + "'";
  ComPtr<IYolCryptString> cipher;
  if (FAILED(CreateAesCryptString(cipher.ReleaseAndGetAddressOf()))) return 1;

  const auto fileOf = [&](const char* name) { return folder / name / "ClipCache" / "ClipCache.sqlite3"; };
  const auto copyFile = [&](const char* from, const char* to) {
    fs::remove_all(folder / to);
    fs::create_directories(fileOf(to).parent_path());
    fs::copy_file(fileOf(from), fileOf(to));
  };
  // Each round registers on a new file and closes it at once; the last
  // round's files are the ones the preset is removed from.
  const std::vector<BoundStatement> peerRegistration = BindLiterals(RegistrationScript(clips, guid, cipher.Get()));
  bench::Rounds firstClosed;
  const bench::Rounds registered = bench::Alternate(
      kRounds,
      [&] {
        fs::remove_all(folder / "ours-registered");
        Cache cache(folder / "ours-registered");
        const double ms = Save(cache, preset.Get(), clips);
        firstClosed.ours.push_back(cache.Close());
        return ms;
      },
      [&] {
        fs::remove_all(folder / "peer-registered");
        { Cache empty(folder / "peer-registered"); }
        double closeMs = 0;
        const double ms = PeerRun(folder / "peer-registered", peerRegistration, nullptr, &closeMs);
        firstClosed.peer.push_back(closeMs);
        return PeerClips(folder / "peer-registered") == kClips ? ms : -1.0;
      });
  if (registered.Failed()) return 1;
  copyFile("peer-registered", "peer");
  const std::vector<BoundStatement> peerList = BindLiterals(LoadScript(clips.size(), false));
  const std::vector<BoundStatement> peerLoad = WithSecrets(BindLiterals(LoadScript(clips.size(), true)));

  bench::Rounds savedAgain, listed, loaded;
  double halfLoaded = 0;
  std::size_t loadedCount = 0, halfCount = 0, detailCount = 0;
  ComPtr<IYolCatalogInfo> halfPreset;
  bench::Require(CreateCatalogInfo(halfPreset.ReleaseAndGetAddressOf(), L"Half", kCatalogTypeUser, nullptr, nullptr),
                 "CreateCatalogInfo");
  {
    Cache cache(folder / "ours");
    if (Save(cache, preset.Get(), clips) < 0) return 1;
    // As the cache object loads: the list now, each batch's details in a
    // transaction of its own when one of its clips is first asked.
    CClipDatabaseImpl& store = *cache.store;
    const auto reader = [&](const std::vector<INT>& numbers, std::vector<ClipDetails>& details) {
      CDbTransaction batch(nullptr, cache.db);
      return store.ReadClipDetails(numbers, details);
    };
    const auto loadList = [&](IYolCatalogInfo* catalog, ClipInfoList& result) {
      const auto begin = Clock::now();
      CDbTransaction transaction(nullptr, cache.db);
      CatalogIdMap ids;
      if (SUCCEEDED(store.CreateCatalogInfoIdList({ComPtr<IYolCatalogInfo>(catalog)}, ids)))
        bench::Require(store.GetClipInfoList(ids, result, reader), "GetClipInfoList");
      bench::Require(transaction.End(), "End");
      return Milliseconds(Clock::now() - begin);
    };
    savedAgain = bench::Alternate(
        kRounds, [&] { return Save(cache, preset.Get(), clips); },
        [&] { return PeerSaveAgain(folder / "peer", clips, presetGuid); });
    listed = bench::Alternate(
        kRounds,
        [&] {
          ClipInfoList result;
          const double ms = loadList(preset.Get(), result);
          loadedCount = result.size();
          return ms;
        },
        [&] { return PeerRun(folder / "peer", peerList); });
    loaded = bench::Alternate(
        kRounds,
        [&] {
          ClipInfoList result;
          const double ms = loadList(preset.Get(), result);
          const auto reading = Clock::now();
          detailCount = 0;
          for (const auto& clip : result) detailCount += LoadAllDetails(clip.Get());
          return ms + Milliseconds(Clock::now() - reading);
        },
        [&] { return PeerRun(folder / "peer", peerLoad, cipher.Get()); });
    // A second preset of the first half of the clips, to show the load
    // growing with the clips.
    const ClipInfoList firstHalf(clips.begin(), clips.begin() + kClips / 2);
    if (Save(cache, halfPreset.Get(), firstHalf) < 0) return 1;
    ClipInfoList half;
    halfLoaded = loadList(halfPreset.Get(), half);
    halfCount = half.size();
  }
  // Rounds of a step that empties the cache, each on new copies of the two
  // sides' files: ours through the cache's own call, the peer's statements.
  const auto emptyingRounds = [&](const char* oursFrom, const char* peerFrom, const std::string& step,
                                  const std::function<HRESULT(CClipDatabaseImpl&)>& oursStep,
                                  const std::vector<BoundStatement>& peerStatements) {
    const std::string oursCopy = "ours-" + step;
    const std::string peerCopy = "peer-" + step;
    return bench::Alternate(
        kRounds,
        [&] {
          copyFile(oursFrom, oursCopy.c_str());
          Cache cache(folder / oursCopy);
          const double ms = Timed(cache, oursStep);
          return StoredClips(cache.db) == 0 ? ms : -1.0;
        },
        [&] {
          copyFile(peerFrom, peerCopy.c_str());
          const double ms = PeerRun(folder / peerCopy, peerStatements);
          return PeerClips(folder / peerCopy) == 0 ? ms : -1.0;
        });
  };
  // Deleted from the file as loaded.
  const bench::Rounds deleted = emptyingRounds(
      "ours", "peer", "delete",
      [&](CClipDatabaseImpl& database) { return database.DeleteClipInfoList(presetGuid, clips); },
      BindLiterals(DeleteScript(clips, guid)));
  // Each file goes once its figures are taken: the copies of 100,000 clips
  // would not all fit on a small disk.
  for (const char* name : {"ours", "ours-delete", "peer", "peer-delete"}) fs::remove_all(folder / name);
  // Removed from the file as registered.
  const bench::Rounds removed = emptyingRounds(
      "ours-registered", "peer-registered", "remove",
      [&](CClipDatabaseImpl& database) { return database.DeleteCatalogId(presetGuid); },
      BindLiterals(RemoveScript(clips.size(), guid)));
  fs::remove_all(folder);

  std::printf("%d clips; the list load of half of them is one run\n", kClips);
  const bench::RoundsTable table("ms", kRounds, 26);
  PrintWrite(table, "register", registered);
  table.Row("save unchanged again", savedAgain,
            "C API: plain loop, same statements, values read from the clips and compared",
            savedAgain.Ratio().median <= 2.0 ? "within 2x" : "over 2x");
  const double listedMs = listed.OurMedian();
  table.Row("load preset (" + std::to_string(loadedCount) + " clips)", listed, "C API: the clip query alone",
            listedMs <= 1000.0 ? "meets 1 s" : "misses 1 s");
  table.Row("  + every clip's details", loaded, "C API: every table's statements, enciphered texts deciphered",
            "details first asked of each clip in turn");
  std::printf("  list load of %zu clips: %.2f ms (%.2f ms per 1000 clips; at %zu clips %.2f)\n", halfCount, halfLoaded,
              halfLoaded * 1000 / static_cast<double>(std::max<std::size_t>(halfCount, 1)), loadedCount,
              listedMs * 1000 / static_cast<double>(std::max<std::size_t>(loadedCount, 1)));
  PrintWrite(table, "delete all clips", deleted);
  PrintWrite(table, "remove preset", removed);
  PrintWrite(table, "first close after register", firstClosed);
  const bool measured = !savedAgain.Failed() && !listed.Failed() && !loaded.Failed() && !deleted.Failed() &&
                        !removed.Failed() && !firstClosed.Failed() && halfLoaded > 0 &&
                        loadedCount == static_cast<std::size_t>(kClips) &&
                        detailCount == loadedCount * kDetailsPerClip && halfCount == loadedCount / 2;
  return measured ? 0 : 1;
}
