// Registration into the clip cache and loading back: every field, the
// identity of a stored clip, batches of 1000, and what a file written by
// something else loads as.

#include <fstream>
#include <functional>
#include <set>

#include "ClipCacheClips.h"
#include "ClipCacheFixture.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/store/GuidText.h"
#include "common/crypto/PasswordCipherKey.h"
#include "platform/com/ComObject.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/ClipInfoForwarder.h"
#include "support/RunProgram.h"

namespace {

using Level = RecordingLogWriter::Level;
using platform::ComPtr;

// Applied to traced SQL with '?', this gives the number of values a statement binds, since the
// traced text keeps its placeholders.
std::size_t CountOf(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// The cache is opened in SetUp, after the members are built, so preset_ must be made without
// touching the store. Register, Save and Load each run in a transaction of their own, which has
// ended when they return; what they stored can then be read with Query.
class ClipCacheRegisterTest : public ClipCacheFixture {
 protected:
  void SetUp() override { Open(); }

  // The importer's name and GUID are given to the watch folder setting and not to the clips. A
  // loaded clip is expected to report them, so they have to come from the preset it was loaded
  // for.
  ComPtr<IYolCatalogInfo> MakePreset(const wchar_t* name) {
    ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, nullptr, nullptr), S_OK);
    ComPtr<IYolWatchFolderSetting> folder;
    EXPECT_EQ(CreateWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(folder->SetImporterName(L"Importer"), S_OK);
    EXPECT_EQ(folder->SetImporterGuid(&kImporter), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(folder.Get()), S_OK);
    return preset;
  }

  // Stores clips without linking them to a preset. The store's result is dropped here, so a test
  // sees a failure by the numbers it gets back; one that expects a failure calls RegisterClipInfo
  // itself.
  std::vector<INT> Register(const ClipInfoList& clips) {
    std::vector<INT> ids;
    InTransaction([&](CClipDatabaseImpl& store) { return store.RegisterClipInfo(clips, ids); });
    return ids;
  }

  // Saves the preset's list as the store's save does: register, number,
  // links in replace mode.
  std::vector<INT> Save(IYolCatalogInfo* preset, const ClipInfoList& clips) {
    // Filled by RegisterClipInfo and then used as the new list of links, so the clips have to be
    // registered before UpdateClipCache runs.
    std::vector<INT> ids;
    InTransaction([&](CClipDatabaseImpl& store) {
      EXPECT_EQ(store.RegisterCatalogId(*preset->GetCatalogGuid()), S_OK);
      EXPECT_EQ(store.RegisterClipInfo(clips, ids), S_OK);
      // The links are stored under the preset's number, not its GUID. The number exists once
      // RegisterCatalogId has run, which is why that call comes first.
      INT catalogId = 0;
      EXPECT_EQ(store.GetCatalogId(*preset->GetCatalogGuid(), &catalogId), S_OK);
      // The false asks for replacement: a link that is not in ids is removed. Saving clips 1 and 2
      // and then clip 2 alone leaves one link, and the clip that lost its last link is deleted
      // with its details.
      return store.UpdateClipCache(catalogId, ids, false);
    });
    return ids;
  }

  // The expected result is that of the number lookup, not of the load. A preset that was never
  // registered gives E_FAIL and no numbers, and the clips are then not asked for, so the list
  // comes back empty.
  ClipInfoList Load(const CatalogInfoList& presets, HRESULT expected = S_OK) {
    ClipInfoList clips;
    InTransaction([&](CClipDatabaseImpl& store) {
      CatalogIdMap ids;
      EXPECT_EQ(store.CreateCatalogInfoIdList(presets, ids), expected);
      if (!ids.empty()) {
        EXPECT_EQ(store.GetClipInfoList(ids, clips), S_OK);
      }
      // Both results have been checked inside the call, so there is nothing left to hand on.
      return S_OK;
    });
    return clips;
  }

  // Static, so it is ready when preset_ below is initialized through MakePreset, which uses it.
  static constexpr GUID kImporter{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  ComPtr<IYolCatalogInfo> preset_ = MakePreset(L"Preset");
};

TEST_F(ClipCacheRegisterTest, RegisteredClipsLoadBackWithEveryField) {
  // One clip with details of every kind and one plain clip, so that a detail row joined to the
  // wrong clip would show in the comparison.
  const ClipInfoList saved{MakeFullClip(11, L"/p/One.hdp", 1), MakePlainClip(12, L"/p/Two.hdp")};
  Save(preset_.Get(), saved);
  const ClipInfoList loaded = Load({preset_});
  ASSERT_EQ(loaded.size(), 2u);
  for (const auto& original : saved) {
    // Clips are matched by check sum, 11 or 12, so the test does not depend on the order in which
    // they load.
    const auto found = std::find_if(loaded.begin(), loaded.end(),
                                    [&](const auto& clip) { return clip->GetCheckSum() == original->GetCheckSum(); });
    ASSERT_NE(found, loaded.end());
    // The expected text is made from the clip that was saved. Just the hide flag may differ, and
    // the replaced piece and its replacement are both 14 characters long; a clip of another
    // validity is compared unchanged.
    std::wstring expected = DescribeStoredFields(original.Get());
    // Validity 2 hides the loaded clip until an importer finds it again.
    if (const auto at = expected.find(L"valid 2 hide 0"); at != std::wstring::npos)
      expected.replace(at, 14, L"valid 2 hide 1");
    EXPECT_EQ(DescribeStoredFields(found->Get()), expected);
    EXPECT_STREQ((*found)->GetImporterName(), L"Importer");
    EXPECT_EQ(*(*found)->GetImporterGuid(), kImporter);
    ASSERT_EQ((*found)->GetPresetCount(), 1u);
    EXPECT_EQ(*(*found)->GetPresetGuid(0), *preset_->GetCatalogGuid());
  }
  // Values that cannot be read are logged as warnings, so an empty log shows that no column was
  // skipped on the way.
  EXPECT_TRUE(log_->Lines().empty());
}

// Reads the cell with a tool that shares no code with the store. A change of cipher, mode, key
// handling or text encoding that the store could still read back itself would fail here, and would
// make existing files unreadable.
TEST_F(ClipCacheRegisterTest, AMedicalCellDeciphersWithOpensslToTheUtf16Text) {
  Save(preset_.Get(), {MakeFullClip(11, L"/p/One.hdp", 1)});
  Close();
  std::string cell = Query("SELECT PatientName FROM t_medical3;");
  ASSERT_FALSE(cell.empty());
  // Drops the line end that the sqlite3 tool prints after the value.
  cell.pop_back();
  const std::filesystem::path input = root_.File("cell.b64");
  std::ofstream(input) << cell << "\n";
  // The -a and -A options read the cell as base64 on a single line. The key and the initialization
  // vector are given in hex, 32 digits for 16 bytes each, and openssl removes the padding itself.
  const ProgramResult plain = RunProgram(
      {"openssl", "enc", "-d", "-aes-128-cbc", "-K", kKeyHex, "-iv", kIvHex, "-a", "-A", "-in", input.string()});
  ASSERT_EQ(plain.exitCode, 0) << plain.errors;
  // The whole output is compared, so the enciphered bytes are the UTF-16 little-endian text alone,
  // with no length in front and no terminating null.
  const auto bytes = platform::WideToUtf16LeBytes(L"Patient \u5c71\u7530 1");
  EXPECT_EQ(plain.output, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Query("SELECT count(*) FROM t_dicom WHERE PatientName LIKE '%Dicom%';"), "0\n");
}

// Each case saves a first list for the preset, then a second one, and
// looks at the file.
struct RegisterCase {
  // Also becomes the name of the generated test, so it must be unique and hold letters and digits
  // only.
  const char* name;
  // The lists are made by functions, so that the clips are created while the test runs and not
  // with the static table, and each run gets fresh objects.
  std::function<ClipInfoList()> first;
  std::function<ClipInfoList()> second;
  std::vector<INT> secondIds;  // the numbers the second save reports; the first save numbers from 1
  // Run after the second save. The expected text includes the line end printed by the sqlite3
  // tool.
  const char* query;
  const char* expected;
};

// A clip of an importer that tells only the files of channel 0: it answers
// what the record answers except the channel interface.
class ClipWithoutChannels final : public ClipInfoForwarder<> {
 public:
  using ClipInfoForwarder::ClipInfoForwarder;
  // The channel interface is refused before anything is passed on, with the out pointer cleared as
  // COM requires.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (iid == platform::IidOf<IYolClipMultiChannelMovieInfo>()) {
      if (out) *out = nullptr;
      return E_NOINTERFACE;
    }
    // These two are answered by the forwarder itself. Passed to the inner record, they would hand
    // the caller an object that does offer the channel interface, and the clip would no longer be
    // one without channels.
    if (iid == platform::IidOf<IUnknown>() || iid == platform::IidOf<IYolClipInfo>())
      return platform::ComObject<IYolClipInfo>::QueryInterface(iid, out);
    return inner_->QueryInterface(iid, out);
  }
};

// Three files on channel 0 of a clip 40 s long, behind ClipWithoutChannels.
ComPtr<IYolClipInfo> WithoutChannels(ComPtr<IYolClipInfo> clip) {
  ComPtr<IYolClosedClipInfoSetter> setter;
  clip.As(setter);
  // The record's files last 10, 15 and 15, together 40. Behind the forwarder those single
  // durations cannot be asked for, so the case expects the clip's whole 40 on the first file and 0
  // on the other two, which keeps the total right.
  setter->SetDuration(40);
  EXPECT_EQ(setter->AddChannelMovie(0, L"/a-2.mp4", 15), S_OK);
  EXPECT_EQ(setter->AddChannelMovie(0, L"/a-3.mp4", 15), S_OK);
  return ComPtr<IYolClipInfo>(new ClipWithoutChannels(std::move(clip)));
}

// Without this, GoogleTest would describe a failing case by the bytes of the struct.
void PrintTo(const RegisterCase& c, std::ostream* out) { *out << c.name; }

// The setter is another interface of the same object, so the clip that is returned is the one that
// was changed.
ComPtr<IYolClipInfo> WithTitleAndDuration(ComPtr<IYolClipInfo> clip, const wchar_t* title, LONG duration) {
  ComPtr<IYolClosedClipInfoSetter> setter;
  clip.As(setter);
  EXPECT_EQ(setter->SetTitle(title), S_OK);
  setter->SetDuration(duration);
  return clip;
}

ComPtr<IYolClipInfo> WithCopies(ComPtr<IYolClipInfo> clip, std::initializer_list<const wchar_t*> paths) {
  ComPtr<IYolClosedClipInfoSetter> setter;
  clip.As(setter);
  // Copy paths the clip was made with are dropped first, so it holds exactly the given list.
  EXPECT_EQ(setter->ClearCopyPaths(), S_OK);
  for (const wchar_t* path : paths) EXPECT_EQ(setter->AddCopyPath(path), S_OK);
  return clip;
}

// Adds to the files the clip already has. A plain clip has one file on channel 0, so another one
// there gets index 1, while the first on channel 1 gets index 0.
ComPtr<IYolClipInfo> WithMovie(ComPtr<IYolClipInfo> clip, ULONG channel, const wchar_t* path, LONG duration) {
  ComPtr<IYolClosedClipInfoSetter> setter;
  clip.As(setter);
  EXPECT_EQ(setter->AddChannelMovie(channel, path, duration), S_OK);
  return clip;
}

// The database starts empty, so numbers in secondIds can be read off the lists: a clip stored by
// the first save keeps its number and a new one takes the next. A clip that is not valid gets no
// number, and if it was stored before, it loses its row and link. A stored clip that is saved
// again takes a new duration and gains copy paths and movie files, but keeps its title and the
// spelling of its path.
const RegisterCase kRegisterCases[] = {
    {"NotValidNewClipIsNotStored",
     [] { return ClipInfoList{}; },
     [] { return ClipInfoList{MakePlainClip(1, L"/a", kClipNotValid)}; },
     {},
     "SELECT count(*) FROM t_clip;",
     "0\n"},
    {"NotValidStoredClipLosesLinkAndRow",
     [] { return ClipInfoList{MakePlainClip(1, L"/a")}; },
     [] { return ClipInfoList{MakePlainClip(1, L"/a", kClipNotValid)}; },
     {},
     "SELECT (SELECT count(*) FROM t_clip) || ',' || (SELECT count(*) FROM t_clip_cache) || ',' || "
     "(SELECT count(*) FROM t_channel_movie);",
     "0,0,0\n"},
    {"PathInOtherCaseIsTheStoredClip",
     [] { return ClipInfoList{MakePlainClip(1, L"/Media/Clip.HDP")}; },
     [] { return ClipInfoList{MakePlainClip(1, L"/media/clip.hdp")}; },
     {1},
     "SELECT count(*) || ',' || group_concat(ProjectPath) FROM t_clip;",
     "1,/Media/Clip.HDP\n"},
    {"SameCheckSumOtherPathIsANewClip",
     [] { return ClipInfoList{MakePlainClip(1, L"/a")}; },
     [] {
       // Identity is check sum and path together. The first clip is found as number 1; the second
       // shares its check sum but not its path, so it is inserted as number 2.
       return ClipInfoList{MakePlainClip(1, L"/a"), MakePlainClip(1, L"/b")};
     },
     {1, 2},
     "SELECT count(*) FROM t_clip;",
     "2\n"},
    {"StoredClipTwiceInOneListReportsItTwice",
     [] { return ClipInfoList{MakePlainClip(1, L"/a")}; },
     [] {
       // Paths are compared without regard to letter case, so both entries are stored clip 1. The
       // number is reported once for each entry, while the table keeps one row.
       return ClipInfoList{MakePlainClip(1, L"/a"), MakePlainClip(1, L"/A")};
     },
     {1, 1},
     "SELECT count(*) FROM t_clip;",
     "1\n"},
    {"NewClipTwiceInOneListIsStoredOnce",
     [] { return ClipInfoList{}; },
     [] {
       // Nothing is stored yet, so the third entry can be recognized only against the first of the
       // same list. It reports number 1 again and adds no second movie row: two clips, two files.
       return ClipInfoList{MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b"), MakePlainClip(1, L"/A")};
     },
     {1, 2, 1},
     "SELECT count(*) || ',' || (SELECT count(*) FROM t_channel_movie) FROM t_clip;",
     "2,2\n"},
    {"StoredClipKeepsTitleButTakesDuration",
     [] { return ClipInfoList{WithTitleAndDuration(MakePlainClip(1, L"/a"), L"old", 5)}; },
     [] { return ClipInfoList{WithTitleAndDuration(MakePlainClip(1, L"/a"), L"new", 9)}; },
     {1},
     "SELECT Title || ',' || Duration FROM t_clip;",
     "old,9\n"},
    {"StoredClipGainsACopyPathAndKeepsALostOne",
     [] {
       // Of these two paths, the second is missing from the next save's list and must survive it.
       return ClipInfoList{WithCopies(MakePlainClip(1, L"/a"), {L"/c/one", L"/c/two"})};
     },
     [] {
       // The first path equals the stored /c/one except for letter case and adds nothing; the
       // second is new. With /c/two kept, three rows remain in the order they were written.
       return ClipInfoList{WithCopies(MakePlainClip(1, L"/a"), {L"/C/ONE", L"/c/three"})};
     },
     {1},
     "SELECT group_concat(CopyPath) FROM (SELECT CopyPath FROM t_clipcopy ORDER BY rowid);",
     "/c/one,/c/two,/c/three\n"},
    {"StoredClipGainsMovieFilesWithTheirOwnPlaces",
     [] { return ClipInfoList{MakePlainClip(1, L"/a")}; },
     [] { return ClipInfoList{WithMovie(WithMovie(MakePlainClip(1, L"/a"), 0, L"/a-2.mp4", 7), 1, L"/a-ch1.mp4", 8)}; },
     {1},
     "SELECT group_concat(Channel || ':' || MovieIndex || ':' || MoviePath || ':' || MovieDuration, ' ') FROM "
     "(SELECT * FROM t_channel_movie ORDER BY rowid);",
     "0:0:/a.mp4:10 0:1:/a-2.mp4:7 1:0:/a-ch1.mp4:8\n"},
    {"PlaceholderInOutListsGiveSixRows",
     [] { return ClipInfoList{}; },
     [] { return ClipInfoList{MakePlainClip(1, L"/a")}; },
     {1},
     "SELECT group_concat(PresetNo || ':' || InTime || OutTime || TrackId || In27MHzFromRecordStart || "
     "Out27MHzFromRecordStart || InStillPath || OutStillPath || OverlayParam, ' ') FROM "
     "(SELECT * FROM t_inout ORDER BY PresetNo);",
     "0:-1-1-1-1-1 1:-1-1-1-1-1 2:-1-1-1-1-1 3:-1-1-1-1-1 4:-1-1-1-1-1 5:-1-1-1-1-1\n"},
    {"ClipWithoutChannelsGivesItsFilesToChannelZero",
     [] { return ClipInfoList{}; },
     [] { return ClipInfoList{WithoutChannels(MakePlainClip(1, L"/a"))}; },
     {1},
     "SELECT group_concat(Channel || ':' || MovieIndex || ':' || MoviePath || ':' || MovieDuration, ' ') FROM "
     "(SELECT * FROM t_channel_movie ORDER BY rowid);",
     "0:0:/a.mp4:40 0:1:/a-2.mp4:0 0:2:/a-3.mp4:0\n"},
    {"SavingTheSameListTwiceKeepsOneLinkEach",
     [] {
       // Links written again without a look at those already stored would give 4 rows for 2
       // distinct clips, which is why the query counts both.
       return ClipInfoList{MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")};
     },
     [] {
       return ClipInfoList{MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")};
     },
     {1, 2},
     "SELECT count(*) || ',' || count(DISTINCT ClipId) FROM t_clip_cache;",
     "2,2\n"},
    {"AShorterListDeletesTheDroppedClip",
     [] {
       // The dropped clip is the one with medical and chapter rows and the plain clip has neither,
       // so the zeros in the result show that the details went with their clip.
       return ClipInfoList{MakeFullClip(1, L"/a", 1), MakePlainClip(2, L"/b")};
     },
     [] { return ClipInfoList{MakePlainClip(2, L"/b")}; },
     {2},
     "SELECT (SELECT group_concat(ProjectPath) FROM t_clip) || ',' || (SELECT count(*) FROM t_medical3) || ',' || "
     "(SELECT count(*) FROM t_chapter) || ',' || (SELECT count(*) FROM t_clip_cache);",
     "/b,0,0,1\n"},
};

// Takes the opened cache and the helpers from the fixture above and adds the parameter, so the
// tests above do not run once per case.
class ClipCacheRegisterCaseTest : public ClipCacheRegisterTest, public testing::WithParamInterface<RegisterCase> {};

TEST_P(ClipCacheRegisterCaseTest, SecondSaveOfThePreset) {
  const RegisterCase& c = GetParam();
  // The first save's numbers are not checked here; a mistake in them shows up in those of the
  // second save.
  Save(preset_.Get(), c.first());
  // Stored clips' numbers come first, then the new ones', each in input order.
  EXPECT_EQ(Save(preset_.Get(), c.second()), c.secondIds);
  EXPECT_EQ(Query(c.query), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheRegisterCaseTest, testing::ValuesIn(kRegisterCases),
                         [](const testing::TestParamInfo<RegisterCase>& test) { return std::string(test.param.name); });

TEST_F(ClipCacheRegisterTest, APresetRegisteredTwiceHasOneNumber) {
  InTransaction([&](CClipDatabaseImpl& store) {
    EXPECT_EQ(store.RegisterCatalogId(*preset_->GetCatalogGuid()), S_OK);
    // Goes through the same call inside the same transaction, so the second registration must find
    // a row that is not yet committed.
    return store.RegisterCatalogId(*preset_->GetCatalogGuid());
  });
  // CatalogGuid stands beside count(*) without grouping, which names a definite row only because
  // the count must be 1.
  EXPECT_EQ(Query("SELECT count(*) || ',' || CatalogGuid FROM t_catalog_id;"),
            "1," + platform::WideToUtf8(FormatGuidText(*preset_->GetCatalogGuid())) + "\n");
}

// The in-memory matching of a list and the lookup in the file must agree on what the same clip is,
// or a clip could be found by one and stored again by the other.
TEST_F(ClipCacheRegisterTest, FindClipIdUsesTheIdentityOfTheMatchingInMemory) {
  const std::vector<INT> ids = Register({MakePlainClip(5, L"/Media/\u00c9t\u00e9.hdp")});
  ASSERT_EQ(ids.size(), 1u);
  INT found = 0;
  const auto find = [&](LONG checkSum, const wchar_t* path) {
    // Cleared before each lookup, so that a number left by an earlier one cannot pass for a
    // result.
    found = 0;
    return InTransaction(
        [&](CClipDatabaseImpl& store) { return store.FindClipId(MakePlainClip(checkSum, path).Get(), &found); });
  };
  // The ASCII letters change case and the accented ones stay as they are. The next two lookups
  // each change one half of the identity, check sum or path, and S_FALSE reports that nothing was
  // found, which is not an error.
  EXPECT_EQ(find(5, L"/MEDIA/\u00c9t\u00e9.HDP"), S_OK);
  EXPECT_EQ(found, ids[0]);
  EXPECT_EQ(find(6, L"/Media/\u00c9t\u00e9.hdp"), S_FALSE);
  EXPECT_EQ(find(5, L"/Media/other.hdp"), S_FALSE);
}

TEST_F(ClipCacheRegisterTest, AClipWhoseLookupFailedIsNotInsertedAgain) {
  Register({MakePlainClip(1, L"/a")});
  std::vector<INT> ids;
  {
    // Matches by the start of the text, so it catches the lookup whatever number of placeholders
    // follows.
    StatementInterrupter interrupter(db_, "SELECT ClipId, CheckSum, ProjectPath FROM t_clip");
    // A caller that replaces a preset's list must learn that clips were
    // left out, or it would unlink them.
    EXPECT_EQ(InTransaction([&](CClipDatabaseImpl& store) {
                return store.RegisterClipInfo({MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")}, ids);
              }),
              E_FAIL);
    // Shows that the failure came from the planned interruption; if the statement's text changes,
    // the prefix here has to follow.
    ASSERT_TRUE(interrupter.Done());
  }
  EXPECT_TRUE(ids.empty());
  // One row means that neither the stored /a was inserted a second time nor the new /b added after
  // the failed lookup.
  EXPECT_EQ(Query("SELECT count(*) FROM t_clip;"), "1\n");
  // 9 is SQLITE_INTERRUPT, the result the interrupter causes.
  EXPECT_EQ(log_->Count(Level::Error, L"SQL exec error : 9 (select from t_clip in RegisterClipInfo)"), 1);
}

TEST_F(ClipCacheRegisterTest, LinksThatCouldNotBeReadAreNotWrittenAgain) {
  const std::vector<INT> ids = Save(preset_.Get(), {MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")});
  {
    // This statement reads the links the preset already has. If its failure were taken for an
    // empty list, both clips would be linked again and the count would be 4 for 2 distinct clips.
    StatementInterrupter interrupter(db_, "SELECT ClipId FROM t_clip_cache WHERE CatalogId = ?");
    // The preset is the first one registered in a new file, so its number is 1.
    EXPECT_EQ(InTransaction([&](CClipDatabaseImpl& store) { return store.UpdateClipCache(1, ids, false); }), E_FAIL);
    ASSERT_TRUE(interrupter.Done());
  }
  EXPECT_EQ(Query("SELECT count(*) || ',' || count(DISTINCT ClipId) FROM t_clip_cache;"), "2,2\n");
}

TEST_F(ClipCacheRegisterTest, ManyClipsAreNamedInListsOfAtMostAThousand) {
  ClipInfoList clips;
  // Check sums and paths all differ, so each clip is new and has to be looked up by a value of its
  // own.
  for (LONG i = 0; i < 2500; ++i) clips.push_back(MakePlainClip(i, L"/clip/" + std::to_wstring(i)));
  std::vector<std::string> statements;
  // Records the text of each statement as it starts. A connection has one trace callback, so a
  // StatementInterrupter cannot be used on db_ at the same time.
  sqlite3_trace_v2(
      db_, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql) static_cast<std::vector<std::string>*>(context)->push_back(sql);
        return 0;
      },
      &statements);
  const std::vector<INT> ids = Save(preset_.Get(), clips);
  EXPECT_EQ(ids.size(), 2500u);
  const ClipInfoList loaded = Load({preset_});
  EXPECT_EQ(loaded.size(), 2500u);
  // A second save finds every clip stored.
  EXPECT_EQ(Save(preset_.Get(), clips), ids);
  // The callback writes into a local vector, so it is removed before the vector goes out of scope.
  sqlite3_trace_v2(db_, 0, nullptr, nullptr);
  // Gives the placeholder counts of the matching statements in the order they ran; 2500 clips make
  // 1000, 1000 and 500.
  const auto sizes = [&](std::string_view prefix) {
    std::vector<std::size_t> found;
    for (const std::string& sql : statements)
      if (sql.starts_with(prefix)) found.push_back(CountOf(sql, '?'));
    return found;
  };
  const std::vector<std::size_t> thirds{1000, 1000, 500};
  // The lookup runs in both saves, hence two rounds of three. The detail queries below are
  // expected in one round, from the single Load, so the second save must not run them.
  EXPECT_EQ(sizes("SELECT ClipId, CheckSum, ProjectPath FROM t_clip WHERE CheckSum IN ("),
            (std::vector<std::size_t>{1000, 1000, 500, 1000, 1000, 500}));
  EXPECT_EQ(sizes("SELECT ClipId, Duration, FileSize"), thirds);
  EXPECT_EQ(sizes("SELECT ClipId, CopyPath FROM t_clipcopy"), thirds);
  EXPECT_EQ(sizes("SELECT ClipId, Channel, MoviePath"), thirds);
  EXPECT_EQ(sizes("SELECT ClipId, TagType"), thirds);
}

TEST_F(ClipCacheRegisterTest, AClipOfTwoPresetsLoadsOnceAndUnknownPresetsLoadNothing) {
  const auto other = MakePreset(L"Other");
  Save(preset_.Get(), {MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")});
  Save(other.Get(), {MakePlainClip(2, L"/b"), MakePlainClip(3, L"/c")});
  // The two presets have four links between them, but clip 2 is in both and must come back as one
  // object, which leaves 3.
  EXPECT_EQ(Load({preset_, other}).size(), 3u);
  EXPECT_TRUE(Load({MakePreset(L"Unknown")}, E_FAIL).empty());
}

TEST_F(ClipCacheRegisterTest, AFileWrittenBySomethingElseLoadsWhatCanBeRead) {
  Save(preset_.Get(), {MakeFullClip(1, L"/a", 1), MakePlainClip(2, L"/b")});
  Close();
  // Each statement plants a different kind of damage: text that does not decipher, a word in a
  // number column, a DICOM step whose clip has no DICOM row, a month 13, a null title, movie
  // indexes that run backwards, and a chapter type outside the known ones.
  Script(
      "UPDATE t_medical3 SET PatientName = 'c2VjcmV0IG5hbWU=', Sex = 'not a number';"
      "UPDATE t_dicom SET PatientName = 'plain dicom name';"
      "INSERT INTO t_dicom_scheduled_procedure_step_sequence (ClipId, SequenceIndex) VALUES (2, 0);"
      "UPDATE t_clip SET RecordDate = '2024/13/01 00:00:00', Title = NULL WHERE ClipId = 1;"
      "UPDATE t_channel_movie SET MovieIndex = 5 - MovieIndex;"
      "INSERT INTO t_chapter (ClipId, Type, Time) VALUES (1, 7, 1);");
  Open();
  const ClipInfoList loaded = Load({preset_});
  // A bad value costs that value and not its clip, so both clips must still load.
  ASSERT_EQ(loaded.size(), 2u);
  for (const auto& clip : loaded) {
    const std::wstring fields = DescribeStoredFields(clip.Get());
    if (clip->GetCheckSum() == 2) {
      // A step alone does not give the clip DICOM information; that takes a row in t_dicom.
      EXPECT_EQ(fields.find(L"dicom"), std::wstring::npos) << platform::WideToUtf8(fields);
      continue;
    }
    // The two spaces after ID1 show the name left empty, and the sex falls back to 0. The fields
    // on either side keep their values, so one bad cell does not spoil the record.
    EXPECT_NE(fields.find(L"medical 901 ID1  sex 0 born 1961/07/14 00:00:00"), std::wstring::npos)
        << platform::WideToUtf8(fields);
    EXPECT_NE(fields.find(L"dicom 1.2.840.1  needs"), std::wstring::npos) << platform::WideToUtf8(fields);
    EXPECT_NE(fields.find(L"recorded none"), std::wstring::npos);
    // Index 0 became 5 and index 1 became 4, so the files load in reverse. Their stored indexes
    // set the order only; the loaded ones count from 0 again.
    EXPECT_NE(fields.find(L"movie 0/0 /m/ch0-b1 40\nmovie 0/1 /m/ch0-a1 60"), std::wstring::npos)
        << platform::WideToUtf8(fields);
  }
  // PatientName is unreadable in both t_medical3 and t_dicom, yet one warning is expected for the
  // two. The third check matches the same line with more of its text.
  EXPECT_EQ(log_->Count(Level::Warn, L"column PatientName could not"), 1);
  EXPECT_EQ(log_->Count(Level::Warn, L"column Sex could not"), 1);
  EXPECT_EQ(log_->Count(Level::Warn, L"column PatientName could not be deciphered"), 1);
  EXPECT_FALSE(log_->Mentions(L"c2VjcmV0")) << "a stored value reached the log";
  EXPECT_FALSE(log_->Mentions(L"plain dicom name"));
}

TEST_F(ClipCacheRegisterTest, UserChaptersAndInOutReloadFromTheCache) {
  const auto clip = MakeFullClip(1, L"/Media/A.hdp", 1);
  Save(preset_.Get(), {clip});
  // The other letter case makes the load find the clip by its identity and not by an exact path.
  const auto copy = MakeFullClip(1, L"/media/a.HDP", 1);
  ComPtr<IYolClipUserMovieChapterInfo> chapters;
  copy.As(chapters);
  // The copy was made with the same chapters and ranges as the original, so they are cleared
  // first; what the comparison finds afterwards can come only from the file.
  ASSERT_EQ(chapters->Clear(), S_OK);
  ComPtr<IYolClipUserMovieInOutPresetInfo> inOut;
  ComPtr<IYolClipUserMovieInOutInfo> plainInOut;
  copy.As(plainInOut);
  plainInOut.As(inOut);
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) ASSERT_EQ(inOut->ClearPreset(preset), S_OK);
  InTransaction([&](CClipDatabaseImpl& store) {
    EXPECT_EQ(store.LoadUserChapter(copy.Get()), S_OK);
    return store.LoadUserInOut(copy.Get());
  });
  // The copy names the clip with its path in other letter case.
  const auto withoutIdentity = [](const std::wstring& fields) { return fields.substr(fields.find(L'\n')); };
  // Everything after the first line is compared, so the load must also leave alone the fields it
  // does not own.
  EXPECT_EQ(withoutIdentity(DescribeStoredFields(copy.Get())), withoutIdentity(DescribeStoredFields(clip.Get())));

  Close();
  // Leaves only the rows of type 0, which are the record's own chapters.
  Script("DELETE FROM t_chapter WHERE Type <> 0;");
  Open();
  InTransaction([&](CClipDatabaseImpl& store) { return store.LoadUserChapter(copy.Get()); });
  // The copy still held the chapters of the earlier load. A count of 0 shows that loading replaces
  // them even when the file has none to give, while the one record chapter stays.
  EXPECT_EQ(chapters->GetCount(), 0u);
  ComPtr<IYolClipSceneMovieChapterInfo> scenes;
  copy.As(scenes);
  EXPECT_EQ(scenes->GetCount(), 0u);
  EXPECT_EQ(copy->GetChapterCount(), 1u);
}

// Has no SetUp that opens the cache, because the legacy table has to be in the file before the
// first Open.
class ClipCacheWithoutCipherTest : public ClipCacheFixture {
 protected:
  ClipCacheWithoutCipherTest() {
    // A key that is not 16 characters cannot make a cipher.
    platform::RegistryKey key;
    // The base constructor has already created the key with a usable pair, so it is opened here
    // and just its key value is overwritten.
    EXPECT_EQ(platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, key), S_OK);
    EXPECT_EQ(key.SetString(kPasswordCipherKeyValue, L"short"), S_OK);
  }
};

TEST_F(ClipCacheWithoutCipherTest, NoPatientRowIsWrittenAndTheLegacyTableWaits) {
  // Creates the file itself, so that Open meets a database from before the enciphered tables, with
  // one medical row in plain text.
  Script(
      "CREATE TABLE t_medical2 (ClipId INTEGER, RecID INTEGER, PatientID TEXT, PatientNameKana TEXT, PatientName TEXT, "
      "Sex INTEGER, DateOfBirth TEXT, Department TEXT, OrderID TEXT, DiseaseName TEXT, SurgicalItem TEXT, "
      "SurgicalSite TEXT, OperativeProcsedure TEXT, OperatingSurgeon1 TEXT, OperatingSurgeon2 TEXT, "
      "OperatingSurgeon3 TEXT, Anesthesiologist TEXT, OperationRoom TEXT, Remark1 TEXT, Remark2 TEXT, Remark3 TEXT, "
      "Remark4 TEXT, Remark5 TEXT); INSERT INTO t_medical2 (ClipId, PatientName) VALUES (1, 'legacy');");
  Open();
  std::vector<INT> ids;
  // The full clip carries medical and DICOM information, which cannot be enciphered here and must
  // not be written in any other form.
  InTransaction([&](CClipDatabaseImpl& store) { return store.RegisterClipInfo({MakeFullClip(1, L"/a", 1)}, ids); });
  Close();
  // The clip itself is still stored and numbered; only its patient rows are left out.
  EXPECT_EQ(ids.size(), 1u);
  // In the order of the query: no medical, DICOM or step row was written, the legacy row is still
  // there for an open that has a cipher, and the clip has its row.
  EXPECT_EQ(Query("SELECT (SELECT count(*) FROM t_medical3) || ',' || (SELECT count(*) FROM t_dicom) || ',' || "
                  "(SELECT count(*) FROM t_dicom_scheduled_procedure_step_sequence) || ',' || "
                  "(SELECT count(*) FROM t_medical2) || ',' || (SELECT count(*) FROM t_clip);"),
            "0,0,0,1,1\n");
  // Both the open and the save needed the cipher, but its absence is logged once.
  EXPECT_EQ(log_->Count(Level::Error, L"password cipher is not available"), 1);
}

}  // namespace
