// The open's dialog over the real timeline player and ffmpeg-made movies:
// progress over all files, the list of files that do not open, and cancel
// with its question at every step of a three-file open, leaving no thread
// and no open file behind.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "JovFilePlayer/frame/openflow/CDlgOpenFile.h"
#include "JovFilePlayer/frame/openflow/CDlgOpenFileError.h"
#include "PlayerMedia.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

#ifdef __SANITIZE_THREAD__
// The run count decides how often each cancel step is tried, as the step is run % 4: 12 runs give
// each step three tries, 50 runs give steps 0 and 1 thirteen and steps 2 and 3 twelve.
constexpr int kCancelRuns = 12;
#else
constexpr int kCancelRuns = 50;
#endif

// The movies are made once for the suite and only read by the tests, while the log, product,
// settings and engine module are new for each test. Players are locals of the tests, so they are
// released before engine_ goes.
class OpenFileDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TemporaryFolder;
    for (const char* name : {"one.mp4", "two.mp4", "three.mp4"}) movies_.push_back(MakePlayerMovie(*media_, name));
    broken_ = media_->File("broken.mp4").string();
    // The stream is a temporary, so the file is written and closed when this statement ends.
    std::ofstream(broken_) << "not a movie at all";
  }
  static void TearDownTestSuite() {
    // SetUpTestSuite appends to movies_, so without this a repeated run of the suite would hold
    // six paths and break the counts of three.
    movies_.clear();
    delete media_;
    media_ = nullptr;
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a movie that could not be made
    // shows here and not as an odd failure of the dialog.
    for (const std::string& movie : movies_) ASSERT_FALSE(movie.empty());
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    services_->messageBoxes = &boxes_;
    // The monitor callback returns an empty list, which keeps the settings independent of the
    // displays of the machine that runs the test.
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(engine_.Load(L"RovaPlayer.dll"), S_OK);
    // The export is found by its name and its type is taken from the declaration in the header, so
    // the two must be kept in step.
    create_ = engine_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create_);
  }

  ComPtr<IRovaTimeLineFilePlayer> NewPlayer() {
    ComPtr<IRovaTimeLineFilePlayer> player;
    // EXPECT is used because ASSERT needs a function that returns void; after a failure the caller
    // gets whatever the pointer holds.
    EXPECT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
    return player;
  }

  static std::vector<std::wstring> Paths(const std::vector<std::string>& paths) {
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(platform::Utf8ToWide(path));
    return wide;
  }

  // Runs the dialog over the paths; onShown acts once it shows.
  int Run(IRovaTimeLineFilePlayer* player, const std::vector<std::string>& paths, std::function<void(QDialog&)> onShown,
          HRESULT* result = nullptr) {
    ScriptedModalRunner runner(60s, std::move(onShown));
    // The runner lives only as long as this call, so each Run puts in its own before it shows a
    // dialog.
    services_->modal = &runner;
    CDlgOpenFile dialog(nullptr, product_.Get(), settings_.Get(), log_.Get(), player);
    std::vector<std::wstring> names;
    dialog.SetMovieFiles(Paths(paths), names);
    const int answer = dialog.DoModal();
    if (result) *result = dialog.OpenResult();
    // The dialog is a local of this function, so what the tests check of it is copied into the
    // fixture before it is destroyed.
    progress_ = dialog.Progress()->value();
    label_ = dialog.CountLabel()->text();
    return answer;
  }

  static TemporaryFolder* media_;
  static std::vector<std::string> movies_;
  static std::string broken_;
  TemporaryFolder data_;
  ScopedEnvironment environment_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  // product_ takes its folder from data_, so data_ has to be declared above it.
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  platform::Module engine_;
  decltype(&CreateRovaTimeLineFilePlayer) create_ = nullptr;
  int progress_ = -1;
  QString label_;
};

TemporaryFolder* OpenFileDialogTest::media_ = nullptr;
std::vector<std::string> OpenFileDialogTest::movies_;
std::string OpenFileDialogTest::broken_;

TEST_F(OpenFileDialogTest, ThreeFilesOpenWithTheirProgress) {
  ComPtr<IRovaTimeLineFilePlayer> player = NewPlayer();
  // Starting from a failure code makes sure that the S_OK checked later was written by Run.
  HRESULT result = E_UNEXPECTED;
  bool shot = false;
  EXPECT_EQ(Run(
                player.Get(), movies_,
                [&](QDialog& dialog) {
                  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Loading files"));
                  SaveScreenshot(dialog, "loading");
                  shot = true;
                },
                &result),
            IDOK);
  // The checks inside the callback count only if it ran, and this shows that it did.
  EXPECT_TRUE(shot);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(progress_, 3);
  EXPECT_EQ(label_, QStringLiteral("3 / 3"));
  INT tracks = 0;
  INT files = 0;
  ASSERT_EQ(player->GetTrackCount(&tracks), S_OK);
  ASSERT_EQ(player->GetFileCount(0, &files), S_OK);
  EXPECT_EQ(tracks, 1);
  EXPECT_EQ(files, 3);
  UINT64 tag = 0;
  ASSERT_EQ(player->GetFileInfo(0, 2, nullptr, nullptr, nullptr, &tag), S_OK);
  // The file at index 2 of the track carries tag 3, so the tags of plain paths count from 1 while
  // the index counts from 0.
  EXPECT_EQ(tag, 3u);
  // One worker thread opens all three files, so its line appears once and the line of an added
  // file three times.
  EXPECT_EQ(log_->Count(Level::Info, L"open file thread"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"add file. pos : -1, file : "), 3);
}

TEST_F(OpenFileDialogTest, AFileThatDoesNotOpenIsListedAfterTheOpen) {
  ComPtr<IRovaTimeLineFilePlayer> player = NewPlayer();
  QStringList listed;
  HRESULT result = E_UNEXPECTED;
  const int answer = Run(
      player.Get(), {movies_[0], broken_},
      [&](QDialog& dialog) {
        // The callback runs for the progress dialog as well as for the error list; the object name
        // picks out the list, and the cast below relies on it.
        if (dialog.objectName() != QStringLiteral("406")) return;
        auto& errors = static_cast<CDlgOpenFileError&>(dialog);
        for (int row = 0; row < errors.List()->count(); ++row) listed << errors.List()->item(row)->text();
        SaveScreenshot(dialog, "errors");
        // Nobody else closes the error list, and the text has to be read before this as the dialog
        // ends here.
        dialog.accept();
      },
      &result);
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(listed, QStringList{QStringLiteral("Unable to open broken.mp4")});
  EXPECT_EQ(log_->Count(Level::Warn, L"RovaFileOpenStatus::ParseError : "), 1);
  // What opened plays; the error is the user's to read.
  EXPECT_TRUE(SUCCEEDED(result)) << result;
}

TEST_F(OpenFileDialogTest, CancelAsksAndNoLetsTheOpenGoOn) {
  // The answer is set before Run, since the question comes up from inside the modal loop through
  // reject.
  boxes_.Answer(IDNO);
  ComPtr<IRovaTimeLineFilePlayer> player = NewPlayer();
  HRESULT result = E_UNEXPECTED;
  EXPECT_EQ(Run(
                player.Get(), movies_, [](QDialog& dialog) { dialog.reject(); }, &result),
            IDOK);
  EXPECT_EQ(result, S_OK);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Do you want to stop reading the file?");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter at the question keeps the open
  // going.
  EXPECT_EQ(boxes_.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_TRUE(boxes_.Requests()[0].centred);
  EXPECT_EQ(log_->Count(Level::Info, L"cancel aborted"), 1);
}

// Whether a thread of this process has the kernel name.
bool HasThreadNamed(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    // The kernel keeps at most 15 characters of a thread name, and "OpenFileThread" has 14, so it
    // compares whole. A thread that ends during the walk leaves comm empty and does not match.
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return true;
  }
  return false;
}

TEST_F(OpenFileDialogTest, AWorkerThatDoesNotStopIsLeftToFinishOnItsOwn) {
  // An open that hears no cancel, as one stuck on a file that does not answer.
  auto player = FakeTimeLinePlayer::Create();
  // The worker writes this while the test's thread reads it. The worker also holds references to
  // this and to release, so the test must not return before the worker has ended.
  std::atomic<bool> finished{false};
  // With manual reset the event stays set, so the worker gets through whether Set comes before or
  // after its Wait.
  platform::Event release(platform::Event::ResetMode::Manual);
  // The event argument is left unnamed and is never looked at, so only release can end this open.
  player->openFiles = [&](OpenFileStatusCallback callback, UINT64 context, UINT, platform::Event*) {
    RovaFileOpenStatusInfo status{};
    status.status = ParseStart;
    callback(&status, context);
    release.Wait();
    // This status is reported after the dialog has gone, so whatever stands behind context has to
    // outlive the dialog.
    status.status = ParseDone;
    callback(&status, context);
    finished = true;
    return S_OK;
  };
  boxes_.Answer(IDYES);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(player.Get(), movies_, [](QDialog& dialog) { dialog.reject(); }), IDCANCEL);
  const auto waited = std::chrono::steady_clock::now() - begin;
  // Run came back while the worker was still held at release, so the dialog gave up waiting and
  // did not join it.
  EXPECT_FALSE(finished);
  EXPECT_GE(waited, std::chrono::milliseconds(CDlgOpenFile::kWorkerWaitMs));
  EXPECT_EQ(log_->Count(Level::Error, L"OpenFileThread did not end within 5000 ms; it finishes on its own"), 1);
  // The worker ends on its own with its share of the job.
  release.Set();
  EXPECT_TRUE(WaitFor([&] { return finished.load(); }));
  WaitFor([&] { return log_->Count(Level::Info, L"RovaFileOpenStatus::ParseDone") != 0; });
  // The finished flag is set before the thread itself ends, so the thread's name is waited for
  // separately.
  EXPECT_TRUE(WaitFor([] { return !HasThreadNamed("OpenFileThread"); }));
  // Events still queued for this thread are delivered here, while the locals of the test exist.
  QCoreApplication::sendPostedEvents();
}

TEST_F(OpenFileDialogTest, CancelAtEveryStepLeavesNoThreadAndNoOpenFile) {
  // The engine's shared workers start with the first open.
  {
    // Without this first open the shared workers would be missing from the baseline and would look
    // like leaked threads at the end.
    ComPtr<IRovaTimeLineFilePlayer> warmUp = NewPlayer();
    Run(warmUp.Get(), movies_, {});
  }
  const int baseline = ThreadCount();
  int cancelled = 0;
  for (int run = 0; run < kCancelRuns; ++run) {
    const int step = run % 4;  // cancel when this many files have begun
    boxes_.Answer(IDYES);
    ComPtr<IRovaTimeLineFilePlayer> player = NewPlayer();
    const int answer = Run(player.Get(), movies_, [&](QDialog& dialog) {
      auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("1003"));
      auto* poll = new QTimer(&dialog);
      // The timer fires after this callback has returned, so its local pointers and the step are
      // captured by value. The timer is a child of the dialog and goes with it.
      QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, progress, poll, step] {
        if (progress->value() < step) return;
        // The poll is stopped first so that it cannot fire again while reject asks its question.
        poll->stop();
        dialog.reject();
      });
      poll->start(1);
      if (step == 0) dialog.reject();
    });
    cancelled += answer == IDCANCEL ? 1 : 0;
  }
  // A late cancel can lose the race against the end of the open, which then answers IDOK, so only
  // more than half is asked for: at least 26 of 50 or 7 of 12.
  EXPECT_GT(cancelled, kCancelRuns / 2);
  EXPECT_EQ(log_->Count(Level::Info, L"do cancel"), cancelled);
  // The result is not used, as the check below repeats the comparison and prints both counts when
  // it fails.
  WaitFor([&] { return ThreadCount() <= baseline; });
  EXPECT_LE(ThreadCount(), baseline);

  for (const std::string& movie : movies_) EXPECT_EQ(OpenDescriptorsOf(movie), 0) << movie;
  // No run may have hit the wait limit, since a worker left behind could still hold a movie open.
  EXPECT_EQ(log_->Count(Level::Error, L"OpenFileThread did not end"), 0);
}

}  // namespace
