// Deleting clips and presets from the clip cache: what each deletion leaves
// in every table of a real file, read back with the sqlite3 tool, and the
// batches its statements name the clips in.

#include <functional>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"

namespace {

using platform::ComPtr;

// No test registers this id. The cache answers it in two ways: E_FAIL when clips are deleted
// through it, S_FALSE when the preset itself is removed.
constexpr GUID kUnknownPreset{0xdead, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Presets One (clips 1 and 2) and Two (clips 2 and 3), every clip with a
// row in each table.
class ClipCacheDeleteTest : public ClipCacheControlFixture {
 protected:
  // Clip 2 is saved through two separate objects with equal check sum and path, so both presets
  // link one row: four links but three clips. The asserts keep a case from running on any other
  // starting state.
  void SetUp() override {
    ClipCacheControlFixture::SetUp();
    ASSERT_EQ(SaveAs(one_.Get(), {Clip(1), Clip(2)}), S_OK);
    ASSERT_EQ(SaveAs(two_.Get(), {Clip(2), Clip(3)}), S_OK);
    ASSERT_EQ(RowCounts(), FullClipCounts(2, 4, 3));
  }

  // Check sum and path both follow from n, so a fresh object made from the same number names the
  // clip already stored. The cases below rely on this when they build their own clip to delete.
  static ComPtr<IYolClipInfo> Clip(LONG n) { return MakeFullClip(n, L"/p/" + std::to_wstring(n), n); }

  ComPtr<IYolCatalogInfo> one_ = MakePreset(L"One");
  ComPtr<IYolCatalogInfo> two_ = MakePreset(L"Two");
};

// What a preset loads afterwards: the check sums of its clips, or a refused
// load once the run has unregistered it.
struct Loads {
  // Left implicit so that a bare {1, 2} in the case table converts to a load that succeeds with
  // those check sums.
  Loads(std::initializer_list<LONG> sums) : checkSums(sums) {}
  // The empty braces pick the initializer list constructor, so no clips are expected along with
  // the refusal.
  static Loads Unregistered() {
    Loads loads{};
    loads.answer = E_FAIL;
    return loads;
  }
  std::vector<LONG> checkSums;
  HRESULT answer = S_OK;
};

// The table fills these members by position, so their order matters. A case that leaves out the
// last one runs without a trigger.
struct DeleteCase {
  const char* name;
  // Runs on the cache with presets One and Two; its result.
  std::function<HRESULT(IYolClipCacheControl*, IYolCatalogInfo* one, IYolCatalogInfo* two)> run;
  HRESULT result;
  std::string counts;  // RowCounts afterwards
  Loads oneLoads;
  Loads twoLoads;
  // A trigger planted before the run, to make one statement fail.
  const char* failing = nullptr;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

const GUID& Guid(IYolCatalogInfo* preset) { return *preset->GetCatalogGuid(); }

// FullClipCounts takes presets, links and clips, starting from 2, 4, 3. Deleting clip 2 costs two
// links and one clip: 2, 2, 2. Removing preset One costs one preset, its two links and clip 1,
// while clip 2 stays for Two: 1, 2, 2.
const DeleteCase kDeleteCases[] = {
    // The other preset's link goes too: it would name a clip that is gone.
    {"AClipOfTwoPresetsGoesWithBothLinks",
     [](auto* cache, auto* one, auto*) { return cache->DeleteClipInfoList(Guid(one), {MakeFullClip(2, L"/p/2", 2)}); },
     S_OK,
     FullClipCounts(2, 2, 2),
     {1},
     {3}},
    {"APresetThatIsNotRegisteredDeletesNothing",
     [](auto* cache, auto*, auto*) { return cache->DeleteClipInfoList(kUnknownPreset, {MakeFullClip(1, L"/p/1", 1)}); },
     E_FAIL,
     FullClipCounts(2, 4, 3),
     {1, 2},
     {2, 3}},
    {"APathInOtherLetterCaseIsTheStoredClip",
     [](auto* cache, auto* one, auto*) { return cache->DeleteClipInfoList(Guid(one), {MakePlainClip(1, L"/P/1")}); },
     S_OK,
     FullClipCounts(2, 3, 2),
     {2},
     {2, 3}},
    {"AClipThatIsNotStoredDeletesNothing",
     [](auto* cache, auto* one, auto*) { return cache->DeleteClipInfoList(Guid(one), {MakePlainClip(1, L"/p/9")}); },
     S_OK,
     FullClipCounts(2, 4, 3),
     {1, 2},
     {2, 3}},
    {"RemovingAPresetKeepsTheClipsAnotherLinks",
     [](auto* cache, auto* one, auto*) { return cache->DeleteCatalogId(Guid(one)); },
     S_OK,
     FullClipCounts(1, 2, 2),
     Loads::Unregistered(),
     {2, 3}},
    {"RemovingBothPresetsEmptiesTheCache",
     [](auto* cache, auto* one, auto* two) {
       // The first removal takes clip 1 and leaves clip 2 to preset Two; the second takes clips 2
       // and 3. A failure of the first is returned at once, so the second cannot hide it.
       const HRESULT first = cache->DeleteCatalogId(Guid(one));
       return FAILED(first) ? first : cache->DeleteCatalogId(Guid(two));
     },
     S_OK, FullClipCounts(0, 0, 0), Loads::Unregistered(), Loads::Unregistered()},
    {"RemovingAnUnknownPresetChangesNothing",
     [](auto* cache, auto*, auto*) { return cache->DeleteCatalogId(kUnknownPreset); },
     S_FALSE,
     FullClipCounts(2, 4, 3),
     {1, 2},
     {2, 3}},
    {"SavingAShorterListKeepsAClipAnotherPresetLinks",
     [](auto* cache, auto* one, auto*) { return cache->SaveCatalogClipInfoList(one, {MakeFullClip(1, L"/p/1", 1)}); },
     S_OK,
     FullClipCounts(2, 3, 3),
     {1},
     {2, 3}},
    {"SavingAShorterListDeletesAClipNoOtherPresetLinks",
     [](auto* cache, auto* one, auto*) { return cache->SaveCatalogClipInfoList(one, {MakeFullClip(2, L"/p/2", 2)}); },
     S_OK,
     FullClipCounts(2, 3, 2),
     {2},
     {2, 3}},
    {"APresetRemovalWhoseLinksCannotGoIsUndone",
     [](auto* cache, auto* one, auto*) { return cache->DeleteCatalogId(Guid(one)); },
     E_FAIL,
     FullClipCounts(2, 4, 3),
     {1, 2},
     {2, 3},
     "CREATE TRIGGER failing BEFORE DELETE ON t_clip_cache BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
    {"AClipDeletionThatFailsHalfWayIsUndone",
     [](auto* cache, auto* one, auto*) { return cache->DeleteClipInfoList(Guid(one), {MakeFullClip(1, L"/p/1", 1)}); },
     E_FAIL,
     FullClipCounts(2, 4, 3),
     {1, 2},
     {2, 3},
     "CREATE TRIGGER failing BEFORE DELETE ON t_inout BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
};

class ClipCacheDeleteCaseTest : public ClipCacheDeleteTest, public testing::WithParamInterface<DeleteCase> {};

// The fixture saves both presets anew for each case, so cases do not depend on each other's order.
TEST_P(ClipCacheDeleteCaseTest, LeavesEveryTableSound) {
  const DeleteCase& c = GetParam();
  // RAISE(ABORT) undoes just the statement that hit it and leaves the transaction open, so
  // unchanged counts prove that the cache itself rolled back. The t_inout trigger strikes after
  // clip, copy, movie and chapter rows were already deleted.
  if (c.failing) Script(c.failing);
  EXPECT_EQ(c.run(cache_.Get(), one_.Get(), two_.Get()), c.result);
  if (c.failing) Script("DROP TRIGGER failing;");
  EXPECT_EQ(RowCounts(), c.counts);
  // Compared as a vector, so the order of the loaded clips counts too. The second argument is the
  // result the load must give.
  EXPECT_EQ(LoadedCheckSums(one_.Get(), c.oneLoads.answer), c.oneLoads.checkSums);
  EXPECT_EQ(LoadedCheckSums(two_.Get(), c.twoLoads.answer), c.twoLoads.checkSums);
  ExpectSoundFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheDeleteCaseTest, testing::ValuesIn(kDeleteCases),
                         [](const testing::TestParamInfo<DeleteCase>& test) { return std::string(test.param.name); });

// The store object on its own, for what only the connection shows.
class ClipCacheDeleteStoreTest : public ClipCacheFixture {
 protected:
  void SetUp() override { Open(); }

  // Registers the preset and its clips, then makes those clips its list. It may be called again
  // for a registered preset: the id stays the same, and an empty list takes its links away.
  INT PresetWith(const GUID& guid, const ClipInfoList& clips) {
    INT catalogId = 0;
    InTransaction([&](CClipDatabaseImpl& store) {
      EXPECT_EQ(store.RegisterCatalogId(guid), S_OK);
      std::vector<INT> ids;
      // Fills ids with the row ids of the clips, which the link update below needs; a clip stored
      // earlier under another preset gets its existing id.
      EXPECT_EQ(store.RegisterClipInfo(clips, ids), S_OK);
      EXPECT_EQ(store.GetCatalogId(guid, &catalogId), S_OK);
      return store.UpdateClipCache(catalogId, ids, false);
    });
    return catalogId;
  }

  static constexpr GUID kOne{1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  static constexpr GUID kTwo{2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
};

TEST_F(ClipCacheDeleteStoreTest, ManyClipsAreDeletedInBatchesOfAThousandThroughEveryTable) {
  ClipInfoList clips;
  for (LONG i = 0; i < 2500; ++i) clips.push_back(MakePlainClip(i, L"/clip/" + std::to_wstring(i)));
  PresetWith(kOne, clips);
  std::vector<std::string> statements;
  // Tracing starts after the preset is filled, so statements run while storing are not recorded.
  // The vector is handed over as context and must outlive the trace.
  sqlite3_trace_v2(
      db_, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void*) {
        // This is the text as prepared, with its question marks unbound, which lets the test count
        // the ids per statement later.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::string_view(sql).starts_with("DELETE"))
          static_cast<std::vector<std::string>*>(context)->push_back(sql);
        return 0;
      },
      &statements);
  EXPECT_EQ(InTransaction([&](CClipDatabaseImpl& store) { return store.DeleteClipInfoList(kOne, clips); }), S_OK);
  // Switched off before the list is examined, so nothing run later on this connection is appended
  // to it.
  sqlite3_trace_v2(db_, 0, nullptr, nullptr);
  std::vector<std::string> expected;
  // Ten tables for each of three batches give 30 statements. The order is checked as well: a batch
  // goes through all its tables before the next begins.
  for (const std::size_t size : {1000, 1000, 500})
    for (const char* table : {"t_clip", "t_clipcopy", "t_channel_movie", "t_chapter", "t_inout", "t_tagtext",
                              "t_medical3", "t_dicom", "t_dicom_scheduled_procedure_step_sequence", "t_clip_cache"})
      expected.push_back(std::string(table) + " " + std::to_string(size));
  std::vector<std::string> seen;
  for (const std::string& sql : statements) {
    // Skips the five characters of the match: in "DELETE FROM t_clip WHERE" it is found at 7, so
    // the name starts at 12 and runs to the next space.
    const std::size_t from = sql.find("FROM ") + 5;
    seen.push_back(sql.substr(from, sql.find(' ', from) - from) + " " +
                   std::to_string(std::count(sql.begin(), sql.end(), '?')));
  }
  EXPECT_EQ(seen, expected);
  Close();
  // The preset's own row remains, since deleting clips does not unregister the preset.
  EXPECT_EQ(RowCounts(), "catalog 1 links 0 clip 0 copy 0 movie 0 chapter 0 inout 0 tag 0 medical 0 dicom 0 steps 0");
  ExpectSoundFile();
}

TEST_F(ClipCacheDeleteStoreTest, CleanDeleteKeepsEveryClipThatIsStillLinked) {
  PresetWith(kOne, {MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")});
  PresetWith(kTwo, {MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")});
  // Takes row ids, here 1 and 2 as the first clips of a new file. Finding nothing to delete still
  // counts as success.
  EXPECT_EQ(InTransaction([&](CClipDatabaseImpl& store) { return store.CleanDeleteClip({1, 2}); }), S_OK);
  Close();
  EXPECT_EQ(RowCounts(), "catalog 2 links 4 clip 2 copy 0 movie 2 chapter 0 inout 12 tag 0 medical 0 dicom 0 steps 0");
}

TEST_F(ClipCacheDeleteStoreTest, CleanDeleteKeepsAClipWhoseLinksCouldNotBeRead) {
  PresetWith(kOne, {MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")});
  InTransaction([&](CClipDatabaseImpl& store) {
    EXPECT_EQ(store.RegisterCatalogId(kTwo), S_OK);
    INT two = 0;
    EXPECT_EQ(store.GetCatalogId(kTwo, &two), S_OK);
    // Links the stored row of /b by its id, without registering a clip again, so that clip 2 has a
    // second preset and clip 1 does not.
    return store.UpdateClipCache(two, {2}, false);
  });
  // Clip 2 outlives this through its link from kTwo, while clip 1 is gone from t_clip, which is
  // why the queries below do not list it.
  const INT one = PresetWith(kOne, {});
  ASSERT_EQ(one, 1);
  Close();
  // Clip 1 lost its only link when the preset's list was emptied; plant a
  // link-less clip 3 to clean up.
  Script("INSERT INTO t_clip (ClipId, CheckSum, ProjectPath) VALUES (3, 3, '/c');");
  Open();
  {
    // Breaks the read of the links, not a deletion. The text has to match the start of the store's
    // own query, so a change there must be made here too.
    StatementInterrupter interrupter(db_, "SELECT ClipId FROM t_clip_cache WHERE ClipId IN (");
    // If a failed read passed for "no links", clip 2 would be deleted although kTwo links it. The
    // call must fail and leave both rows.
    EXPECT_EQ(InTransaction([&](CClipDatabaseImpl& store) { return store.CleanDeleteClip({2, 3}); }), E_FAIL);
    EXPECT_TRUE(interrupter.Done());
  }
  EXPECT_EQ(Query("SELECT group_concat(ClipId) FROM t_clip;"), "2,3\n");
  // The same call once the links can be read: clip 3 has none and goes, clip 2 stays.
  EXPECT_EQ(InTransaction([&](CClipDatabaseImpl& store) { return store.CleanDeleteClip({2, 3}); }), S_OK);
  EXPECT_EQ(Query("SELECT group_concat(ClipId) FROM t_clip;"), "2\n");
}

}  // namespace
