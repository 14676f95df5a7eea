// The parse worker of the movie importer under a time limit: a reader that
// does not answer in time yields a hidden clip, and a worker given up on
// never reaches the lists afterwards. The worker is handed the next new file
// of a folder while it still parses the one before.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "MovieMedia.h"
#include "YolImMovieFile/CYolImBaseMovieFile.h"
#include "platform/text/Path.h"
#include "support/FakeWatchFolder.h"
#include "support/ScriptedBrowser.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

using platform::ComPtr;

namespace {

// Holds every stream-format test until the test lets it go, and may give
// up on records.
class StallingImporter final : public CYolImBaseMovieFile {
 public:
  explicit StallingImporter(IJovLogWriter* log) : CYolImBaseMovieFile(nullptr, log) {}
  ~StallingImporter() override {
    release.Set();
    Term();
  }

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = {L"Stalling", platform::MakeGuid("0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9"), 0, 0, L"", L""};
    return S_OK;
  }

  platform::Event release{platform::Event::ResetMode::Manual};
  std::atomic<int> stalled{0};
  std::atomic<int> recordsMade{0};
  std::atomic<int> limitsAsked{0};
  // Only the first this many stream-format tests are held.
  int heldParses = std::numeric_limits<int>::max();
  DWORD timeLimitMs = 60000;
  // Only the first this many parses get timeLimitMs, the later ones a minute.
  int shortLimits = std::numeric_limits<int>::max();
  // Runs on the check thread when it asks for the first time limit.
  std::function<void()> firstLimitHook;
  // The time limit starts only once this many stream-format tests have
  // begun, so that it runs out while the worker is held, not while it opens.
  int awaitStalls = 0;
  bool failRecords = false;
  // Runs on the check thread when it comes to a file of that name.
  std::wstring hookedName;
  std::function<void()> hook;

 protected:
  INT IsStillImageAllowed() override { return 0; }
  HRESULT CheckStreamFormat(IRovaFileReader*) override {
    if (stalled++ < heldParses) release.Wait();
    return S_OK;
  }
  HRESULT CreateClipInfo(IYolClipInfo** clip, const MovieClipOrigin& origin, const std::wstring& path,
                         IRovaFileReader* reader, LONG status, DWORD checkSum) override {
    const HRESULT hr =
        failRecords ? E_FAIL : CYolImBaseMovieFile::CreateClipInfo(clip, origin, path, reader, status, checkSum);
    ++recordsMade;
    return hr;
  }
  DWORD ParseTimeLimit(LONGLONG) override {
    WaitFor([&] { return stalled >= awaitStalls; });
    const int asked = limitsAsked++;
    if (asked == 0 && firstLimitHook) firstLimitHook();
    return asked < shortLimits ? timeLimitMs : 60000;
  }
  HRESULT CheckFileName(const std::wstring& path) override {
    if (hook && path.ends_with(hookedName)) hook();
    return CYolImBaseMovieFile::CheckFileName(path);
  }
};

LONG ClipValidOf(IYolClipInfo* clip) {
  ComPtr<IYolClipAdditionalInfo> info;
  if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()))) return -1;
  return info->GetClipValid();
}

class ParseWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ =
        std::make_unique<ScriptedBrowser>(platform::WideFromPath(folder_.Path() / "data"), L"YolImMovieFile.yoli");
    ASSERT_EQ(
        platform::CreateComObject<StallingImporter>(
            importer_.ReleaseAndGetAddressOf(), [](StallingImporter& made) { return made.Init(); }, &browser_->Log()),
        S_OK);
    browser_->Adopt(importer_.Get());
    stalling_ = static_cast<StallingImporter*>(importer_.Get());
  }
  void TearDown() override {
    stalling_->release.Set();
    browser_.reset();
  }
  void AddFolder(const std::filesystem::path& path) {
    ASSERT_EQ(importer_->AddFolder(FakeWatchFolder::Create(platform::WideFromPath(path)).Get()), S_OK);
  }
  std::wstring Path(const std::string& relative) const { return platform::WideFromPath(folder_.Path() / relative); }

  TemporaryFolder folder_;
  std::unique_ptr<ScriptedBrowser> browser_;
  ComPtr<IYolImporter> importer_;
  StallingImporter* stalling_ = nullptr;
};

TEST_F(ParseWorkerTest, AFileNotParsedInTimeBecomesAHiddenClipThatTheLateWorkerCannotReplace) {
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "slow.mp4");
  AddFolder(folder_.Path() / "scan");
  stalling_->timeLimitMs = 200;
  stalling_->awaitStalls = 1;
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"[Stalling] file parse timeout"), 1);
  const ComPtr<IYolClipInfo> hidden = browser_->FindByPath(Path("scan/slow.mp4"));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(ClipValidOf(hidden.Get()), 2);
  EXPECT_EQ(hidden->GetDuration(), 0);

  // The worker goes on once let go; its record reaches no list.
  stalling_->release.Set();
  ASSERT_TRUE(WaitFor([&] { return stalling_->recordsMade >= 1; }));
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->FindByPath(Path("scan/slow.mp4")).Get(), hidden.Get());
  EXPECT_EQ(stalling_->stalled, 1) << "a clip known by path and size is not opened again";
}

TEST_F(ParseWorkerTest, AWorkerOfAStoppedCheckDoesNotReachTheNextChecksResult) {
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "first" / "stopped.mp4");
  AddFolder(folder_.Path() / "first");
  ASSERT_EQ(browser_->StartCheck(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return stalling_->stalled == 1; }));
  ASSERT_EQ(importer_->StopCheck(), S_OK);
  EXPECT_TRUE(browser_->Log().Mentions(L"[Stalling] file parse cancelled"));
  EXPECT_TRUE(browser_->Kinds().empty());

  // The next check runs while the first worker is still held; that worker
  // is let go before the next check ends.
  ASSERT_EQ(importer_->ClearFolders(), S_OK);
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "second" / "next.mp4");
  AddFolder(folder_.Path() / "second");
  stalling_->timeLimitMs = 60000;
  ASSERT_EQ(browser_->StartCheck(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return stalling_->stalled == 2; }));
  stalling_->release.Set();
  ASSERT_TRUE(browser_->WaitForDone());

  EXPECT_TRUE(browser_->FindByPath(Path("second/next.mp4")));
  EXPECT_FALSE(browser_->FindByPath(Path("first/stopped.mp4")));
  EXPECT_EQ(importer_->GetClipCount(), 1u);
}

TEST_F(ParseWorkerTest, AGrownFileNotParsedInTimeKeepsItsRecordWhenTheLateWorkerEnds) {
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "grown.mp4");
  AddFolder(folder_.Path() / "scan");
  stalling_->release.Set();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> old = browser_->FindByPath(Path("scan/grown.mp4"));
  ASSERT_TRUE(old);

  {
    std::ofstream grow(folder_.Path() / "scan" / "grown.mp4", std::ios::binary | std::ios::app);
    grow << std::string(1000, '\0');
  }
  stalling_->release.Reset();
  stalling_->timeLimitMs = 200;
  stalling_->awaitStalls = 2;
  // A new file of a later folder lets the late worker go and gives it time
  // to finish while the check still runs.
  PutBytes(folder_.Path() / "later" / "z.mp4", 100);
  AddFolder(folder_.Path() / "later");
  stalling_->hookedName = L"/z.mp4";
  stalling_->hook = [&] {
    stalling_->release.Set();
    WaitFor([&] { return stalling_->recordsMade >= 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // z.mp4's own parse is not held: on a loaded machine it may take longer
    // than the short limit, which was for the grown file alone.
    stalling_->timeLimitMs = 60000;
  };
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"[Stalling] file parse timeout"), 1);
  EXPECT_EQ(browser_->FindByPath(Path("scan/grown.mp4")).Get(), old.Get());
  EXPECT_TRUE(browser_->FindByPath(Path("later/z.mp4")));
}

TEST_F(ParseWorkerTest, AParseWhoseRecordFailsIsLoggedAsAFailure) {
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "broken.mp4");
  AddFolder(folder_.Path() / "scan");
  stalling_->release.Set();
  stalling_->failRecords = true;
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"[Stalling] file parse failed"), 1);
  EXPECT_FALSE(browser_->Log().Mentions(L"file parse succeeded"));
  EXPECT_EQ(importer_->GetClipCount(), 0u);
}

// The head of the next file is read and the file handed on while the one
// before is still parsed: the first parse is held until the check thread
// comes to the second file.
TEST_F(ParseWorkerTest, TheNextFileIsCheckedWhileTheFileBeforeItIsParsed) {
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "a.mp4");
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "b.mp4");
  AddFolder(folder_.Path() / "scan");
  stalling_->hookedName = L"/b.mp4";
  stalling_->hook = [&] { stalling_->release.Set(); };
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_FALSE(browser_->Log().Mentions(L"file parse timeout"));
  for (const char* name : {"scan/a.mp4", "scan/b.mp4"}) {
    const ComPtr<IYolClipInfo> clip = browser_->FindByPath(Path(name));
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(ClipValidOf(clip.Get()), 1) << name;
  }
}

TEST_F(ParseWorkerTest, AStopWhileTheNextFilesWaitForTheWorkerNeverOpensThem) {
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / name);
  AddFolder(folder_.Path() / "scan");
  ASSERT_EQ(browser_->StartCheck(), S_OK);
  // The first time limit is asked for once b.mp4 and c.mp4 were handed on,
  // while the worker is held by a.mp4.
  ASSERT_TRUE(WaitFor([&] { return stalling_->stalled == 1 && stalling_->limitsAsked == 1; }));
  ASSERT_EQ(importer_->StopCheck(), S_OK);
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"[Stalling] file parse cancelled"), 1);
  EXPECT_TRUE(browser_->Kinds().empty());

  // Term waits for every worker given up on.
  stalling_->release.Set();
  stalling_->Term();
  EXPECT_EQ(stalling_->recordsMade, 1);
  for (const char* name : {"scan/b.mp4", "scan/c.mp4"})
    EXPECT_FALSE(browser_->Log().Mentions(L"file reader open succeeded " + Path(name))) << name;
}

TEST_F(ParseWorkerTest, TheFilesAfterOneNotParsedInTimeAreParsedOnAThreadOfTheirOwnAndEnteredAfterIt) {
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / name);
  AddFolder(folder_.Path() / "scan");
  stalling_->heldParses = 1;
  stalling_->awaitStalls = 1;
  stalling_->timeLimitMs = 200;
  stalling_->shortLimits = 1;
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"[Stalling] file parse timeout"), 1);
  const auto published = browser_->Published();
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(std::wstring(published[0]->GetProjectPath()), Path("scan/a.mp4"));
  EXPECT_EQ(ClipValidOf(published[0].Get()), 2);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(std::wstring(published[i]->GetProjectPath()), Path(i == 1 ? "scan/b.mp4" : "scan/c.mp4"));
    EXPECT_EQ(ClipValidOf(published[i].Get()), 1) << "parsed while the worker of a.mp4 is still held";
  }
}

TEST_F(ParseWorkerTest, AFileRemovedAfterItsHeadWasReadAndBeforeItsParseBecomesNoClip) {
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "a.mp4");
  PutMedia(MovieMedia::H264Mp4, folder_.Path() / "scan" / "b.mp4");
  AddFolder(folder_.Path() / "scan");
  stalling_->awaitStalls = 1;
  // Asked for a.mp4's limit, once b.mp4 was read and handed on.
  stalling_->firstLimitHook = [&] {
    std::filesystem::remove(folder_.Path() / "scan" / "b.mp4");
    stalling_->release.Set();
  };
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(browser_->FindByPath(Path("scan/a.mp4")));
  EXPECT_FALSE(browser_->FindByPath(Path("scan/b.mp4")));
  EXPECT_EQ(importer_->GetClipCount(), 1u);
}

}  // namespace
