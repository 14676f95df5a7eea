#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <deque>
#include <filesystem>
#include <string>

#include "JovExProxyStill/copydialog/CDlgCopyFile.h"
#include "ScriptedFileReader.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/text/Path.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using namespace std::chrono_literals;

// One track of ten frames whose reader names moviePath.
class CopyDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    ASSERT_EQ(CreateRovaLoggerHelper(writer_.Get(), logger_.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
    std::filesystem::create_directory(folder_.File("out"));
  }
  // The path is only stored in the scripted reader and not checked here, so a test can name a
  // movie that was never made and get the open failure.
  void Track(const std::filesystem::path& moviePath) {
    FakeTimeLinePlayer::File file;
    file.start = 0;
    file.end = 10;
    file.reader = ComPtr<IRovaFileReader>(ScriptedFileReader::Create(platform::WideFromPath(moviePath)).Get());
    player_->tracks.resize(1);
    player_->tracks[0].files = {file};
  }
  // Takes pairs of still path and track number; a track of -1 stands for a still without a
  // channel. The run holds plain pointers into markers_, so it must not outlive the fixture.
  StillMarkerRun Run(const std::vector<std::pair<std::wstring, INT>>& stills) {
    StillMarkerRun run;
    for (const auto& [still, track] : stills) {
      _JOV_UI_STATE_MARKER_INFO& marker = markers_.emplace_back();
      // copy writes no terminating null, so the path relies on the new marker's buffer being
      // zeroed and must be shorter than that buffer.
      still.copy(marker.filePath, still.size());
      marker.trackNo = track;
      // Frame 2 lies inside the ten frames that Track lays out, so a failure comes from the track
      // or the movie and not from the position.
      marker.markerFrame = 2;
      run.markers.push_back(&marker);
    }
    run.player = player_.Get();
    // Type 1 is JPEG, which is why a.png comes out as a.jpg.
    run.type = *StillFileTypeOf(1);
    run.destFolder = platform::WideFromPath(folder_.File("out"));
    run.log = CJovLog(writer_.Get());
    run.engineLogger = logger_.Get();
    run.encoder = encoder_.Get();
    return run;
  }

  TemporaryFolder folder_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  ComPtr<IRovaLogger> logger_;
  ComPtr<IRovaImageEncoder> encoder_;
  // A deque keeps its elements in place when it grows at the end; with a vector, the pointers Run
  // has already stored would dangle.
  std::deque<_JOV_UI_STATE_MARKER_INFO> markers_;
};

TEST_F(CopyDialogTest, TheStillsAreMadeWithProgressAndConfirmed) {
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", "10", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", folder_.File("movie.mp4").string()}));
  Track(folder_.File("movie.mp4"));
  ScriptedModalRunner runner(20s, [](QDialog& dialog) { SaveScreenshot(dialog, "progress"); });
  services_->modal = &runner;
  CDlgCopyFile dialog(Run({{L"/stills/a.png", 0}, {L"/stills/b.png", 0}}));
  EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);

  // The dialog's controls are found by object name, a number written as text, so these names are
  // part of what the tests depend on.
  EXPECT_EQ(dialog.findChild<QProgressBar*>(QStringLiteral("7514"))->value(), 6);
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("7517"))->text(),
            QStringLiteral("Creating still image files (2/2)"));
  EXPECT_TRUE(std::filesystem::exists(folder_.File("out/a.jpg")));
  EXPECT_TRUE(std::filesystem::exists(folder_.File("out/b.jpg")));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The file has been created");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Info, L"file copy done"), 1);
}

// The two stills fail for different reasons: the first has track -1, the second has a track whose
// movie does not exist. Both must be listed, so the first failure may not end the run.
TEST_F(CopyDialogTest, FailuresAreListedAtTheEndWithoutTheConfirmation) {
  Track(folder_.File("missing.mp4"));
  std::vector<std::wstring> listed;
  ScriptedModalRunner runner(20s, [&](QDialog& dialog) {
    // A dialog without the list is left alone; only one that has it is read and accepted. The rows
    // alternate between a bracketed file name and its reason, giving four rows for two stills.
    if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("7518"))) {
      for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text().toStdWString());
      SaveScreenshot(dialog, "error list");
      dialog.accept();
    }
  });
  services_->modal = &runner;
  CDlgCopyFile dialog(Run({{L"/stills/none.jpg", -1}, {L"/stills/gone.jpg", 0}}));
  EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"[none.jpg]", L"There is no channel information in the still image",
                                               L"[gone.jpg]", L"Unable to open the related video file"}));
  EXPECT_TRUE(boxes_.Requests().empty());
}

// Closing the dialog while its worker still posts: the posts to the gone
// dialog are dropped and the worker is joined.
TEST_F(CopyDialogTest, ClosingWhileTheWorkerPostsDropsItsMessagesAndJoinsIt) {
  Track(folder_.File("missing.mp4"));
  // Forty copies of one still whose movie is missing give the worker a run of quick failures to
  // report while the dialog closes.
  std::vector<std::pair<std::wstring, INT>> stills(40, {L"/stills/s.jpg", 0});
  for (int round = 0; round < StressRounds(500); ++round) {
    // The Yes is queued before the dialog runs, so that a question raised by the close finds its
    // answer ready.
    boxes_.Answer(IDYES);
    ScriptedModalRunner runner(10s, [](QDialog& dialog) { dialog.reject(); });
    // The runner lives for one round only, so the service pointer is set anew in each.
    services_->modal = &runner;
    auto dialog = std::make_unique<CDlgCopyFile>(Run(stills));
    ASSERT_EQ(dialog->DoModal(), IDCANCEL) << round;
    // The dialog is destroyed before the event loop turns. Messages still queued for it are then
    // handled when it is gone, which is the case under test.
    dialog.reset();
    QCoreApplication::processEvents();
  }
  // Counted over all rounds: a cancelled run must not log that it finished.
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Info, L"file copy done"), 0);
}

}  // namespace
