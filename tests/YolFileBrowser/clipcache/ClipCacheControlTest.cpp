// The clip cache object: its slots, its interfaces, saving and loading a
// preset's clips, a file deleted while the cache is open, a registration
// that fails inside a replace, and callers on several threads.

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "../store/OtherSqliteTransaction.h"
#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"
#include "YolFileBrowser/clipcache/CClipDatabase.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/GuidText.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "support/InterfaceLayout.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"
#include "support/WaitFor.h"

namespace {

using Level = RecordingLogWriter::Level;
using platform::ComPtr;

// Builds the name and the member pointer from the same token, so the two cannot disagree: SLOT(C,
// AddRef) becomes Slot("AddRef", &C::AddRef).
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

// The order of each list is a binary contract: a caller built against the interface reaches a
// method by its position, so moving or inserting one breaks that caller. Positions count from the
// start of each interface's own table, which is why both lists begin with the three IUnknown
// methods. Counted from zero, LoadCatalogClipInfoList is slot 7 in the first interface and slot 3
// in the second.
TEST(ClipCacheControlLayout, EveryMethodSitsInItsSlot) {
  using C = IYolClipCacheControl;
  using C2 = IYolClipCacheControl2;
  ExpectSlotsInOrder(
      {{"IYolClipCacheControl",
        {SLOT(C, QueryInterface),
         SLOT(C, AddRef),
         SLOT(C, Release),
         SLOT(C, RegisterCatalogId),
         SLOT(C, RegisterCatalogIds),
         SLOT(C, DeleteCatalogId),
         SLOT(C, SaveCatalogClipInfoList),
         SLOT(C, LoadCatalogClipInfoList),
         SLOT(C, AddCatalogClipInfoList),
         SLOT(C, DeleteClipInfoList),
         SLOT(C, LoadUserChapter),
         SLOT(C, LoadUserInOut),
         SLOT(C, UpdateTitle),
         SLOT(C, UpdateComment),
         SLOT(C, UpdateChapter),
         SLOT(C, UpdateUserInOut),
         SLOT(C, UpdateLabel),
         SLOT(C, UpdateSpecialLabel),
         SLOT(C, UpdataThumbnailFilePath),
         SLOT(C, UpdatePosterFrame)}},
       {"IYolClipCacheControl2",
        {SLOT(C2, QueryInterface), SLOT(C2, AddRef), SLOT(C2, Release), SLOT(C2, LoadCatalogClipInfoList)}}});
}

using ClipCacheControlTest = ClipCacheControlFixture;

TEST_F(ClipCacheControlTest, BothInterfacesAreOneObjectAndOthersAreRefusedWithANullPointer) {
  // COM compares objects by their IUnknown pointer, so the address handed out here has to stay the
  // same for the object's whole life.
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(
      cache_->QueryInterface(platform::IidOf<IUnknown>(), reinterpret_cast<void**>(unknown.ReleaseAndGetAddressOf())),
      S_OK);
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(cache_.Get()));
  ComPtr<IYolClipCacheControl2> second;
  ASSERT_EQ(cache_.As(second), S_OK);
  ComPtr<IYolClipCacheControl> back;
  ASSERT_EQ(second.As(back), S_OK);
  EXPECT_EQ(back.Get(), cache_.Get());
  // Starts as a non-null pointer, so that finding null afterwards proves the refused query wrote
  // the result and did not merely leave it alone.
  void* other = this;
  EXPECT_EQ(cache_->QueryInterface(platform::IidOf<IYolClipInfo>(), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

TEST_F(ClipCacheControlTest, AFolderThatCannotBeMadeFailsTheCreation) {
  // A regular file takes the place where the cache needs a folder. The stream below is a
  // temporary, closed at the end of its statement, so the file is on disk before the cache is
  // created.
  const std::filesystem::path blocker = root_.File("not-a-folder");
  std::ofstream(blocker) << "x";
  IYolClipCacheControl* cache = nullptr;
  EXPECT_EQ(CreateClipDatabase(&cache, platform::Utf8ToWide(blocker.string()).c_str(), log_.Get()), E_FAIL);
  EXPECT_EQ(cache, nullptr);
}

TEST_F(ClipCacheControlTest, SavingAShorterListKeepsOnlyThatListAndAddingKeepsTheOthers) {
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {MakeFullClip(1, L"/a", 1), MakeFullClip(2, L"/b", 2), MakeFullClip(3, L"/c", 3)}),
            S_OK);
  // Saving replaces the whole list: clips 1 and 3 lose their only link, and their rows go with it,
  // leaving one link and one clip. The add further down deletes nothing and brings both counts to
  // two.
  ASSERT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), {MakeFullClip(2, L"/b", 2)}), S_OK);
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{2}));
  EXPECT_EQ(RowCounts(), FullClipCounts(1, 1, 1));
  ASSERT_EQ(cache_->AddCatalogClipInfoList(*preset->GetCatalogGuid(), {MakeFullClip(4, L"/d", 4)}), S_OK);
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{2, 4}));
  EXPECT_EQ(RowCounts(), FullClipCounts(1, 2, 2));
  ExpectSoundFile();
}

TEST_F(ClipCacheControlTest, AddingAStoredClipStoresItAfresh) {
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {MakeFullClip(1, L"/a", 1), MakeFullClip(2, L"/b", 2)}), S_OK);
  // The check sum is the stored one and the path differs only in case, yet this counts as the same
  // clip: the row of "/a" is replaced and no third clip appears.
  ASSERT_EQ(cache_->AddCatalogClipInfoList(*preset->GetCatalogGuid(), {MakeFullClip(1, L"/A", 7)}), S_OK);
  // Ordered by ClipId, the added clip comes after "/b" although it was first in the saved list, so
  // it was given a new, higher number and its old row was not updated in place.
  EXPECT_EQ(Query("SELECT group_concat(ProjectPath || ':' || Title, ',') FROM (SELECT * FROM t_clip ORDER BY ClipId);"),
            "/b:Title \xc3\xa9\xe6\xbc\xa2 2,/A:Title \xc3\xa9\xe6\xbc\xa2 7\n");
  EXPECT_EQ(RowCounts(), FullClipCounts(1, 2, 2));
  ExpectSoundFile();
}

TEST_F(ClipCacheControlTest, SavingForAPresetWhoseFolderIsGoneWritesNothing) {
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {MakeFullClip(1, L"/a", 1), MakeFullClip(2, L"/b", 2)}), S_OK);
  // The folder goes only after a first save has succeeded, so there are stored clips that the next
  // save could wrongly replace. S_FALSE tells the caller that nothing was written, apart from the
  // E_FAIL of a real failure.
  std::filesystem::remove_all(searchFolder_);
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), {MakeFullClip(3, L"/c", 3)}), S_FALSE);
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{1, 2}));
  EXPECT_EQ(RowCounts(), FullClipCounts(1, 2, 2));
  EXPECT_EQ(log_->Count(Level::Warn, L"ClipDatabase: SaveCatalogClipInfoList failed. Folder not found."), 1);
}

TEST_F(ClipCacheControlTest, APresetWithoutSearchFolderIsNotSavedThisWay) {
  ComPtr<IYolCatalogInfo> library;
  ASSERT_EQ(CreateCatalogInfo(library.ReleaseAndGetAddressOf(), L"Library", kCatalogTypeLibrary, nullptr, nullptr),
            S_OK);
  // Registered first, so that the failure of the save cannot come from an unknown preset.
  EXPECT_EQ(cache_->RegisterCatalogId(*library->GetCatalogGuid()), S_OK);
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(library.Get(), {MakePlainClip(1, L"/a")}), E_FAIL);
  EXPECT_EQ(Query("SELECT count(*) FROM t_clip;"), "0\n");
}

TEST_F(ClipCacheControlTest, SavingForAnUnregisteredPresetWritesNothing) {
  const auto preset = MakePreset(L"Preset");
  // MakePreset only makes the object; SaveAs is what registers it. Calling the cache directly
  // therefore meets a preset without a number.
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), {MakeFullClip(1, L"/a", 1)}), E_FAIL);
  EXPECT_EQ(RowCounts(), FullClipCounts(0, 0, 0)) << "clips stored that no preset links";
}

TEST_F(ClipCacheControlTest, PresetNumbersAreGivenOncePerGuid) {
  EXPECT_EQ(cache_->RegisterCatalogIds({}), S_OK);
  const GUID first{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const GUID second{2, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // One GUID is repeated within the call and the other is registered again by the next call;
  // neither repetition is an error, and two rows remain.
  EXPECT_EQ(cache_->RegisterCatalogIds({first, second, first}), S_OK);
  EXPECT_EQ(cache_->RegisterCatalogId(second), S_OK);
  EXPECT_EQ(Query("SELECT count(*) FROM t_catalog_id;"), "2\n");
}

TEST_F(ClipCacheControlTest, APresetNumberTheFileRefusesIsNotReportedAsGiven) {
  const GUID kept{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const GUID refused{2, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  Script("CREATE TRIGGER refusing BEFORE INSERT ON t_catalog_id WHEN NEW.CatalogGuid = '" +
         platform::WideToUtf8(FormatGuidText(refused)) + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_EQ(cache_->RegisterCatalogId(refused), E_FAIL);
  // The refused GUID stands first, so the other one gets its row only if the call goes on after a
  // failure and still reports that failure at the end.
  EXPECT_EQ(cache_->RegisterCatalogIds({refused, kept}), E_FAIL);
  EXPECT_EQ(Query("SELECT count(*) FROM t_catalog_id;"), "1\n") << "the other preset is registered all the same";
  EXPECT_TRUE(log_->Mentions(L"SQL exec error")) << "the refusal was not logged";
}
TEST_F(ClipCacheControlTest, LoadingNamesEveryPresetOnceAndUnknownPresetsFail) {
  const auto one = MakePreset(L"One");
  const auto two = MakePreset(L"Two");
  ASSERT_EQ(SaveAs(one.Get(), {MakePlainClip(1, L"/a"), MakePlainClip(2, L"/b")}), S_OK);
  ASSERT_EQ(SaveAs(two.Get(), {MakePlainClip(2, L"/b"), MakePlainClip(3, L"/c")}), S_OK);
  ComPtr<IYolClipCacheControl2> loader;
  ASSERT_EQ(cache_.As(loader), S_OK);
  // The list is not empty beforehand because loading appends. Clip 2 belongs to both presets but
  // is listed once, so clips 1, 2 and 3 join the one already there and make four.
  YolClipInfoList clips{MakePlainClip(99, L"/kept")};
  EXPECT_EQ(loader->LoadCatalogClipInfoList({one, two}, clips), S_OK);
  EXPECT_EQ(clips.size(), 4u) << "the three clips appended to the one already listed";
  clips.clear();
  EXPECT_EQ(cache_->LoadCatalogClipInfoList(MakePreset(L"Unknown").Get(), clips), E_FAIL);
  EXPECT_TRUE(clips.empty());
}

TEST_F(ClipCacheControlTest, NullArgumentsAreRefused) {
  const auto preset = MakePreset(L"Preset");
  const YolClipInfoList withNull{MakePlainClip(1, L"/a"), nullptr};
  YolClipInfoList out;
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(nullptr, {}), E_POINTER);
  // The preset is not registered, which alone would answer E_FAIL; E_POINTER shows that the list
  // is checked before the preset is looked up. The null stands behind a valid clip, so a check
  // made clip by clip while writing would also be noticed.
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), withNull), E_POINTER);
  EXPECT_EQ(cache_->AddCatalogClipInfoList(*preset->GetCatalogGuid(), withNull), E_POINTER);
  EXPECT_EQ(cache_->DeleteClipInfoList(*preset->GetCatalogGuid(), withNull), E_POINTER);
  EXPECT_EQ(cache_->UpdateLabel(withNull, TRUE, kClipLabel1), E_POINTER);
  EXPECT_EQ(cache_->UpdateTitle(withNull), E_POINTER);
  EXPECT_EQ(cache_->UpdateChapter(nullptr), E_POINTER);
  EXPECT_EQ(cache_->LoadCatalogClipInfoList(nullptr, out), E_POINTER);
  ComPtr<IYolClipCacheControl2> loader;
  ASSERT_EQ(cache_.As(loader), S_OK);
  EXPECT_EQ(loader->LoadCatalogClipInfoList({preset, nullptr}, out), E_POINTER);
  EXPECT_EQ(Query("SELECT count(*) FROM t_clip;"), "0\n");
}

// Another instance of the system holds a pending write on a shared cache.
// A caller that wants to write waits for it; the UI thread's read goes on
// beside it rather than waiting behind that caller for up to a minute.
TEST_F(ClipCacheControlTest, AReaderIsNotHeldUpBehindAWriterThatWaitsForTheFile) {
  const auto preset = MakePreset(L"Preset");
  const auto clip = MakePlainClip(1, L"/a");
  ASSERT_EQ(SaveAs(preset.Get(), {clip}), S_OK);
  // BEGIN IMMEDIATE takes the write lock at once without changing anything: other writers have to
  // wait, while readers are still admitted.
  OtherSqliteTransaction other(file_, "BEGIN IMMEDIATE");
  ASSERT_TRUE(other.Held());
  ASSERT_EQ(platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetTitle(L"Written later"), S_OK);
  // Atomic because this thread reads it while the writer runs. writeResult needs no such care, as
  // it is read only after the join.
  std::atomic<bool> written{false};
  HRESULT writeResult = E_FAIL;
  std::thread writer([&] {
    writeResult = cache_->UpdateTitle({clip});
    written = true;
  });
  // The writer is inside its wait before the reader starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  YolClipInfoList loaded;
  EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset.Get(), loaded), S_OK);
  EXPECT_EQ(loaded.size(), 1u);
  EXPECT_FALSE(written) << "the read was served while the write still waited";
  // The lock must be given up before the join, since the writer cannot finish while it is held.
  other.Release();
  writer.join();
  EXPECT_EQ(writeResult, S_OK);
  EXPECT_EQ(Query("SELECT Title FROM t_clip;"), "Written later\n");
}

// Whether a connection of this process's own is refused the file's shared
// lock: another connection waits to commit (it holds the pending lock).
bool ReadIsRefused(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // No busy timeout is set on this connection, so a refused lock is reported immediately and the
  // caller can poll. Opening does not yet read the file; the refusal may come from preparing or
  // from the first step, so the result of whichever ran last is judged.
  int result = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (result == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    result = sqlite3_prepare_v2(db, "SELECT count(*) FROM t_clip;", -1, &statement, nullptr);
    if (result == SQLITE_OK) result = sqlite3_step(statement);
    sqlite3_finalize(statement);
  }
  // SQLite wants the handle closed even when opening failed, and the statement finalized before
  // it; finalizing a null statement does nothing.
  sqlite3_close(db);
  return result == SQLITE_BUSY;
}

// Another program (a backup) reads the cache while the user edits a title:
// the edit's commit waits for that read to end, and the UI thread's load
// goes on meanwhile, reading what the edit wrote.
TEST_F(ClipCacheControlTest, AReaderIsNotHeldUpBehindACommitThatWaitsForAnotherRead) {
  const auto preset = MakePreset(L"Preset");
  const auto clip = MakePlainClip(1, L"/a");
  ASSERT_EQ(SaveAs(preset.Get(), {clip}), S_OK);
  // A deferred transaction takes no lock until its first statement, so the SELECT is what holds
  // the shared lock. That lets another connection begin writing but keeps it from committing.
  OtherSqliteTransaction other(file_, "BEGIN DEFERRED;\nSELECT count(*) FROM t_clip");
  ASSERT_TRUE(other.Held());
  ASSERT_EQ(platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetTitle(L"Written later"), S_OK);
  std::atomic<bool> written{false};
  HRESULT writeResult = E_FAIL;
  std::thread writer([&] {
    writeResult = cache_->UpdateTitle({clip});
    written = true;
  });
  // Also ends when the write has finished, so a commit that did not wait fails at the next check
  // and not by running out the wait.
  WaitFor([&] { return ReadIsRefused(file_) || written; });
  ASSERT_FALSE(written) << "the commit did not wait for the other read";
  YolClipInfoList loaded;
  EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset.Get(), loaded), S_OK);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_STREQ(loaded[0]->GetTitle(), L"Written later");
  EXPECT_FALSE(written) << "the read was served while the commit still waited";
  other.Release();
  writer.join();
  EXPECT_EQ(writeResult, S_OK);
  EXPECT_EQ(Query("SELECT Title FROM t_clip;"), "Written later\n");
}

TEST_F(ClipCacheControlTest, AFileDeletedWhileOpenClosesTheCacheForGood) {
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {MakePlainClip(1, L"/a")}), S_OK);
  // The platform lets an open file be unlinked and its handle stay usable, so no SQLite call need
  // fail by itself: the cache has to notice the loss.
  ASSERT_TRUE(std::filesystem::remove(file_));
  const GUID guid = *preset->GetCatalogGuid();
  YolClipInfoList clips;
  // Each call on its own: the first closes the cache, the others meet it
  // closed.
  EXPECT_EQ(cache_->RegisterCatalogId(guid), E_FAIL);
  EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset.Get(), clips), E_FAIL);
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), {MakePlainClip(2, L"/b")}), E_FAIL);
  EXPECT_EQ(cache_->AddCatalogClipInfoList(guid, {MakePlainClip(2, L"/b")}), E_FAIL);
  EXPECT_EQ(cache_->UpdateTitle({MakePlainClip(1, L"/a")}), E_FAIL);
  EXPECT_EQ(cache_->DeleteCatalogId(guid), E_FAIL);
  EXPECT_TRUE(clips.empty());
  // Closing the connection must not bring back the database or leave a journal beside it, hence
  // the look at the folder afterwards.
  cache_.Reset();
  EXPECT_TRUE(std::filesystem::is_empty(file_.parent_path())) << "a file appeared after the cache was deleted";
  // Nothing is left to set a page size on.
  EXPECT_TRUE(log_->Lines().empty()) << platform::WideToUtf8(log_->Lines().front().text);
}

TEST_F(ClipCacheControlTest, AReplaceWhoseRegistrationFailsLeavesTheOldClips) {
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {MakeFullClip(1, L"/a", 1), MakeFullClip(2, L"/b", 2)}), S_OK);
  const std::string before = Query("SELECT group_concat(Title, ',') FROM t_clip;");
  // Every insert of a clip now aborts. Replacing a stored clip deletes its rows as well, so the
  // old clips survive only if the whole transaction is rolled back.
  Script("CREATE TRIGGER injected BEFORE INSERT ON t_clip BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
  EXPECT_EQ(cache_->AddCatalogClipInfoList(*preset->GetCatalogGuid(), {MakeFullClip(1, L"/a", 8)}), E_FAIL);
  // Clip 3 is new and runs into the trigger; clip 2, which this list leaves out, must still be
  // linked afterwards.
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), {MakeFullClip(1, L"/a", 1), MakeFullClip(3, L"/c", 3)}),
            E_FAIL);
  EXPECT_EQ(Query("SELECT group_concat(Title, ',') FROM t_clip;"), before);
  EXPECT_EQ(RowCounts(), FullClipCounts(1, 2, 2));
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{1, 2}));
  ExpectSoundFile();
  // The titles MakeFullClip gives begin with this word, so one search covers all the clips used
  // here.
  EXPECT_FALSE(log_->Mentions(L"Title ")) << "a title reached the log";
}

TEST_F(ClipCacheControlTest, CallersOnSeveralThreadsEachGetTheirOwnTransaction) {
  const auto preset = MakePreset(L"Preset");
  // Saving an empty list succeeds and leaves the preset registered without clips, so the adds
  // below start from zero.
  ASSERT_EQ(SaveAs(preset.Get(), {}), S_OK);
  const GUID guid = *preset->GetCatalogGuid();
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 25;
  // Filled with a failure code, so a call that never ran is not counted as a success. Each call
  // writes its own element, t * 25 + i, from 0 up to 3 * 25 + 24 = 99, so the threads need no
  // lock.
  std::vector<HRESULT> results(kThreads * kCallsEach, E_UNEXPECTED);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCallsEach; ++i) {
        const int n = t * kCallsEach + i;
        results[static_cast<std::size_t>(n)] =
            cache_->AddCatalogClipInfoList(guid, {MakePlainClip(n, L"/clip/" + std::to_wstring(n))});
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::count(results.begin(), results.end(), S_OK), kThreads * kCallsEach);
  // A hundred links to a hundred different clips: no add was lost and no two callers were given
  // the same ClipId.
  EXPECT_EQ(Query("SELECT count(*) || ',' || count(DISTINCT ClipId) FROM t_clip_cache;"), "100,100\n");
  ExpectSoundFile();
}

}  // namespace

namespace {

// A preset whose search folder is on a share that is not mounted, reached
// through the session the browser opened with the preset's credentials.
class ClipCacheShareTest : public ClipCacheControlFixture {
 protected:
  void SetUp() override {
    ClipCacheControlFixture::SetUp();
    // A skip returns from here with server_ still null, and TearDown runs all the same; resetting
    // a null pointer there is harmless.
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    // The port has to be set before the connection is made, and older sessions closed, so that the
    // connection below is a new one to this server.
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
    // The folder is made directly on the server's disk, while searchFolder_ names the same folder
    // through the share. The assignment must precede MakePreset, which takes its search folder
    // from that member.
    std::filesystem::create_directory(std::filesystem::path(server_->WritableFolder()) / "Befunde 所見");
    searchFolder_ = "//127.0.0.1/writable/Befunde 所見";
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the sessions are closed while their server still runs, and the base
    // fixture goes last.
    smb_sessions::CloseAll();
    server_.reset();
    ClipCacheControlFixture::TearDown();
  }

  std::unique_ptr<SambaServer> server_;
};

}  // namespace

TEST_F(ClipCacheShareTest, ClipsOfAPresetOnTheShareAreSavedWhileItsFolderIsThere) {
  const auto preset = MakePreset(L"Share");
  ASSERT_EQ(SaveAs(preset.Get(), {MakeFullClip(1, L"//127.0.0.1/writable/Befunde 所見/a.hdx", 1)}), S_OK);
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{1}));
  // A plain remove is enough because the folder is empty: a.hdx was never created, and saving its
  // clip did not require it.
  std::filesystem::remove(std::filesystem::path(server_->WritableFolder()) / "Befunde 所見");
  EXPECT_EQ(cache_->SaveCatalogClipInfoList(preset.Get(), {MakeFullClip(3, L"/c", 3)}), S_FALSE);
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{1}));
}
