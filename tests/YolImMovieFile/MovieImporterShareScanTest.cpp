// The movie importer over a folder of a share that is not mounted, reached
// through the SMB session the browser opened with the preset's credentials.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <utility>

#include "MovieMedia.h"
#include "YolClipInfo.h"
#include "YolImMovieFile/CYolImBaseMovieFile.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeWatchFolder.h"
#include "support/SambaServer.h"
#include "support/ScriptedBrowser.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

using platform::ComPtr;

namespace {

// Gives -1 when the clip offers no additional information, a value that the expected 1 can't match
// by accident.
LONG ClipValidOf(IYolClipInfo* clip) {
  ComPtr<IYolClipAdditionalInfo> info;
  if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()))) return -1;
  return info->GetClipValid();
}

// Halts the server once, as the parse worker begins to read the file, so
// that the worker's own request is the one left waiting.
class HaltingImporter final : public CYolImBaseMovieFile {
 public:
  explicit HaltingImporter(IJovLogWriter* log) : CYolImBaseMovieFile(nullptr, log) {}

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = {L"Halting", platform::MakeGuid("5E6F7081-92A3-44B5-86C7-D8E9FA0B1C2D"), 0, 0, L"", L""};
    return S_OK;
  }

  // Borrowed from the fixture and read by the parse worker without a lock, so it is set before the
  // check starts. Null means no halt.
  SambaServer* server = nullptr;

 protected:
  // Asked by the parse worker before it opens the file.
  INT IsStillImageAllowed() override {
    // The pointer is cleared before the pause, so a later call finds null and doesn't halt the
    // server again.
    if (server) std::exchange(server, nullptr)->Pause();
    return 0;
  }
  HRESULT CheckStreamFormat(IRovaFileReader*) override { return S_OK; }
};

class MovieImporterShareScanTest : public ::testing::Test {
 protected:
  // The port is known only once the server runs, and it goes into the environment before the
  // browser is created. GoogleTest calls TearDown after a skip as well, so both pointers may still
  // be null there.
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    // Sessions aren't owned by the fixture; one left from an earlier test would belong to a server
    // that is gone.
    smb_sessions::CloseAll();
    std::filesystem::create_directories(folder_.Path() / "runtime");
    setenv("XDG_RUNTIME_DIR", (folder_.Path() / "runtime").c_str(), 1);
    browser_ =
        std::make_unique<ScriptedBrowser>(platform::WideFromPath(folder_.Path() / "data"), L"YolImMovieFile.yoli");
    ASSERT_EQ(browser_->Create(), S_OK);
  }
  // The order matters: the browser and its importer go first, then the sessions they used, and the
  // server last, while it can still answer the closing of those sessions.
  void TearDown() override {
    browser_.reset();
    smb_sessions::CloseAll();
    server_.reset();
  }

  std::filesystem::path Local(const std::string& relative) const {
    return std::filesystem::path(server_->WritableFolder()) / relative;
  }

  TemporaryFolder folder_;
  std::unique_ptr<SambaServer> server_;
  std::unique_ptr<ScriptedBrowser> browser_;
};

}  // namespace

TEST_F(MovieImporterShareScanTest, ClipsOfAShareFolderAreImportedThroughTheSession) {
  PutMedia(MovieMedia::Long30s, Local("Untersuchungen/Müller 山田.mp4"));
  PutMedia(MovieMedia::H264Mp4, Local("Untersuchungen/2024/a.mp4"));
  PutMedia(MovieMedia::H264Mp4, Local("Untersuchungen/2025/b.mp4"));
  // A valid movie, so only its place below the trash folder can keep it out.
  PutMedia(MovieMedia::H264Mp4, Local("Untersuchungen/.Trash-1000/files/trashed.mp4"));
  PutBytes(Local("Untersuchungen/empty.mp4"), 0);
  // The session must be open before the check, as the folder handed to the importer is a bare path
  // without credentials.
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(browser_->Importer()->AddFolder(FakeWatchFolder::Create(L"//127.0.0.1/writable/Untersuchungen", 1).Get()),
            S_OK);
  ASSERT_TRUE(browser_->RunCheck());

  const struct {
    const wchar_t* path;
    // Whole seconds: 900 frames at 30000/1001 last 30.03 s and are expected as 30.
    LONG duration;
  } table[] = {
      {L"//127.0.0.1/writable/Untersuchungen/Müller 山田.mp4", 30},
      {L"//127.0.0.1/writable/Untersuchungen/2024/a.mp4", 2},
      {L"//127.0.0.1/writable/Untersuchungen/2025/b.mp4", 2},
  };
  for (const auto& row : table) {
    const ComPtr<IYolClipInfo> clip = browser_->FindByPath(row.path);
    ASSERT_TRUE(clip) << platform::WideToUtf8(row.path);
    EXPECT_EQ(ClipValidOf(clip.Get()), 1) << platform::WideToUtf8(row.path);
    EXPECT_EQ(clip->GetDuration(), row.duration) << platform::WideToUtf8(row.path);
  }
  // The lookups above can't notice extra clips; the trashed or the empty file would raise this
  // count above 3.
  EXPECT_EQ(browser_->Published().size(), 3u) << "no trashed or empty file";
}

TEST_F(MovieImporterShareScanTest, AShareThatCannotBeReachedKeepsItsClips) {
  PutMedia(MovieMedia::H264Mp4, Local("scan/a.mp4"));
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(browser_->Importer()->AddFolder(FakeWatchFolder::Create(L"//127.0.0.1/writable/scan", 1).Get()), S_OK);
  ASSERT_TRUE(browser_->RunCheck());
  // Without this first record, the checks after the server's stop would prove nothing.
  ASSERT_EQ(browser_->Published().size(), 1u);

  server_->Stop();
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Published().size(), 1u) << "an offline share drops no record";
  EXPECT_TRUE(browser_->FindByPath(L"//127.0.0.1/writable/scan/a.mp4"));
}

TEST_F(MovieImporterShareScanTest, AStopEndsACheckWhoseServerHangsAtOnce) {
  PutMedia(MovieMedia::H264Mp4, Local("scan/a.mp4"));
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(browser_->Importer()->AddFolder(FakeWatchFolder::Create(L"//127.0.0.1/writable/scan", 1).Get()), S_OK);

  server_->Pause();
  // Resumes the server on every way out of the body, a failed assertion included, so that TearDown
  // meets a server that answers.
  struct Resumed {
    SambaServer& server;
    ~Resumed() { server.Resume(); }
  } resumed{*server_};
  ASSERT_EQ(browser_->StartCheck(), S_OK);
  // The check's first request waits at the server, which answers nothing for
  // the library's whole time-out (15 s).
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the check never reached the server";
  // The stop runs on its own thread so that the wait for it can be bounded. Five seconds is well
  // below the 15 s time-out, so a stop that merely sat out the request would fail here.
  auto stopping = std::async(std::launch::async, [&] { return browser_->Importer()->StopCheck(); });
  ASSERT_EQ(stopping.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(stopping.get(), S_OK);
}

TEST_F(MovieImporterShareScanTest, AStopEndsAParseWhoseServerHangsAtOnce) {
  PutMedia(MovieMedia::H264Mp4, Local("scan/a.mp4"));
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ComPtr<IYolImporter> importer;
  ASSERT_EQ(platform::CreateComObject<HaltingImporter>(
                importer.ReleaseAndGetAddressOf(), [](HaltingImporter& made) { return made.Init(); }, &browser_->Log()),
            S_OK);
  auto* halting = static_cast<HaltingImporter*>(importer.Get());
  browser_->Adopt(importer.Get());
  ASSERT_EQ(importer->AddFolder(FakeWatchFolder::Create(L"//127.0.0.1/writable/scan", 1).Get()), S_OK);

  struct Resumed {
    SambaServer& server;
    ~Resumed() { server.Resume(); }
  } resumed{*server_};
  // Set only now, with the server still answering: the check has to list the folder and reach the
  // file before the worker halts it. Pausing here would stall the check's own request instead.
  halting->server = server_.get();
  ASSERT_EQ(browser_->StartCheck(), S_OK);
  // The worker's open waits at the server, which answers nothing for the
  // library's whole time-out (15 s).
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the parse never reached the server";
  // StopCheck and Term share the one limit of 5 s, so a worker still stuck in its open would fail
  // the test even if StopCheck had returned promptly. The result handed back is that of StopCheck.
  auto ending = std::async(std::launch::async, [&] {
    const HRESULT stopped = importer->StopCheck();
    // Ends the workers too.
    halting->Term();
    return stopped;
  });
  ASSERT_EQ(ending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(ending.get(), S_OK);
}
