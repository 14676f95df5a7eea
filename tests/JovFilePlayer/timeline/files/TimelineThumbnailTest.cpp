/*
 * Drives the head and tail thumbnail worker of CTimeLineFileManager against real movies and checks
 * what it leaves on disk, in memory and in the message queue. AddMovie fills the tracks of
 * player_, MakeManager builds a manager over them, and RunWorker starts the worker, waits for its
 * notices, stops it and pumps the event loop. Notices posted to bar_ end up in messages_, which
 * Notices counts, while Jpegs lists the files of one content folder. Movies must be added before
 * the manager is made, because MakeManager refreshes it from the player at once. The folder, the
 * player and messages_ outlive a manager within a test, so a second manager meets the files and
 * the notice count of the first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "PicturePlayer.h"
#include "RovaReader.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/com/Result.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;
const std::wstring kContentKey = L"山田 visit_0a1b2c3d";

// Movies made by ffmpeg at 30 frames per second, read by the reader engine.
class TimelineThumbnailTest : public ::testing::Test {
 protected:
  // The thumbnail folder is set before any manager exists; tests that want another one change
  // product_ before they call MakeManager.
  void SetUp() override {
    product_->thumbnailFolder = platform::WideFromPath(folder_.File("thumbs"));
    ASSERT_EQ(CreatePlayerSetting(setting_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
  }

  // Puts a movie on a track from the timeline frame start onwards. An ASSERT that fails in here
  // leaves only this helper, so the test itself runs on with the track incomplete.
  void AddMovie(INT track, INT start, const std::string& name, int seconds) {
    const std::string movie = folder_.File(name).string();
    if (!fs::exists(movie)) {
      ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                            "testsrc2=size=320x240:rate=30:duration=" + std::to_string(seconds), "-c:v", "mpeg4",
                            "-q:v", "10", movie})
                    .exitCode,
                0);
    }
    platform::ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(reader->Open(platform::WideFromPath(movie).c_str(), 0, nullptr, nullptr), S_OK);
    INT frames = 0;
    ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
    // The positions the tests expect rest on this count: 20 seconds must give exactly 600 frames.
    ASSERT_EQ(frames, seconds * 30);
    // A track number beyond the end grows the list, and skipped tracks stay empty.
    if (player_->tracks.size() <= static_cast<std::size_t>(track))
      player_->tracks.resize(static_cast<std::size_t>(track) + 1);
    // The end frame is start plus length: 1800 frames from 100 end at 1900.
    player_->tracks[static_cast<std::size_t>(track)].push_back({start, start + frames, reader});
  }

  std::unique_ptr<CTimeLineFileManager> MakeManager() {
    // The reader factory given here only returns E_NOTIMPL, so no test can pass on a reader made
    // through it.
    auto manager = std::make_unique<CTimeLineFileManager>(log_.Get(), product_.Get(), setting_.Get(), kContentKey,
                                                          player_.Get(), std::vector<std::wstring>{},
                                                          [](IRovaFileReader**) { return E_NOTIMPL; });
    EXPECT_EQ(manager->Refresh(nullptr), S_OK);
    // The window has to be set before the worker starts, or its first notices would have no
    // receiver to be counted at.
    manager->SetTargetWindow(bar_.Handle());
    return manager;
  }

  fs::path ContentFolder() const {
    return folder_.File("thumbs") / "TimelineThumbnail" / platform::PathFromWide(kContentKey);
  }

  // Lists every entry of the content folder, so a leftover temporary file would be counted too.
  // With the error code a folder that does not exist gives an empty list instead of an exception,
  // and sorting puts a movie's head before its tail.
  std::vector<fs::path> Jpegs() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ContentFolder(), error)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  // Runs the worker until it posted the expected notices (or, expecting none,
  // for a second, ample for its work here) and delivers what it posted.
  void RunWorker(CTimeLineFileManager& manager, std::size_t expectedNotices) {
    manager.StartHeadTailThumbnailThread();
    // With zero expected the condition below holds at once, so this sleep is the only time the
    // worker gets.
    if (expectedNotices == 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Notices() >= expectedNotices; }, kWaitCapMs));
    // Stopping comes before the last pump: once the worker has ended, a single pass delivers all
    // it posted.
    manager.StopHeadTailThumbnailThread();
    QCoreApplication::processEvents();
  }

  // Counts since messages_ was last cleared, not since the latest RunWorker, so a second run has
  // to expect the sum of both.
  std::size_t Notices() const {
    return static_cast<std::size_t>(std::count_if(messages_.begin(), messages_.end(), [](const RecordedMessage& m) {
      return m.message == WM_HEAD_TAIL_THUMBNAILS_READY;
    }));
  }

  // The mask drops the file type bits and leaves the permissions. If stat fails, the zeroed struct
  // gives 0 and the test fails without stopping.
  static mode_t Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  }

  // Declared first because product_ takes its path from it; likewise messages_ must precede bar_,
  // which is built on it.
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<IJovPlayerSetting> setting_;
  platform::ComPtr<PicturePlayer> player_ = PicturePlayer::Create();
  std::vector<RecordedMessage> messages_;
  MessageRecorder bar_{messages_};
};

TEST_F(TimelineThumbnailTest, HeadAndTailComeFromThirdsOfShortMoviesAndTenSecondsInsideLongOnes) {
  AddMovie(0, 0, "Müller 20s.mp4", 20);
  AddMovie(1, 100, "long 60s.mp4", 60);
  auto manager = MakeManager();
  std::shared_ptr<QImage> picture;
  // A file that exists but has no picture yet gives E_FAIL, unlike the bad indices at the end,
  // which give E_INVALIDARG.
  EXPECT_EQ(manager->GetHeadTailThumbnail(0, 0, 1, picture), E_FAIL);
  RunWorker(*manager, 2);

  // The 600 frames of the short movie are asked at one and two thirds, 200 and 400. The long one
  // has 1800, so ten seconds, or 300 frames, from either end give 300 and 1500, shifted by its
  // start at 100.
  EXPECT_EQ(player_->AskedFrames(), (std::vector<INT>{200, 400, 100 + 300, 100 + 1500}));
  ASSERT_EQ(Notices(), 2u);
  // A notice carries the file's timeline range, start in wParam and end in lParam.
  EXPECT_EQ(messages_[0].wParam, 0u);
  EXPECT_EQ(messages_[0].lParam, 600);
  EXPECT_EQ(messages_[1].wParam, 100u);
  EXPECT_EQ(messages_[1].lParam, 1900);

  const auto jpegs = Jpegs();
  ASSERT_EQ(jpegs.size(), 4u);
  const std::regex name("(Müller 20s|long 60s)_[0-9a-f]{8}_(head|tail)\\.jpg");
  for (const fs::path& jpeg : jpegs) {
    EXPECT_TRUE(std::regex_match(jpeg.filename().string(), name)) << jpeg;
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "stream=codec_name,width,height", "-of", "csv=p=0", jpeg.string()});
    EXPECT_EQ(probe.exitCode, 0) << probe.errors;
    // The 320 by 240 source keeps its 4:3 shape at 192 by 144.
    EXPECT_EQ(probe.output, "mjpeg,192,144\n") << jpeg;
    EXPECT_EQ(Mode(jpeg), 0600u) << jpeg;
  }
  EXPECT_EQ(Mode(ContentFolder()), 0700u);
  EXPECT_EQ(Mode(ContentFolder().parent_path()), 0700u);

  for (INT track : {0, 1}) {
    for (INT head : {1, 0}) {
      ASSERT_EQ(manager->GetHeadTailThumbnail(track, 0, head, picture), S_OK);
      EXPECT_EQ(picture->size(), QSize(192, 144));
    }
  }
  EXPECT_EQ(manager->GetHeadTailThumbnail(0, 1, 1, picture), E_INVALIDARG);
  EXPECT_EQ(manager->GetHeadTailThumbnail(2, 0, 1, picture), E_INVALIDARG);
}

TEST_F(TimelineThumbnailTest, TheHeadAndTailOfAMovieShowDifferentPictures) {
  AddMovie(0, 0, "a.mp4", 20);
  auto manager = MakeManager();
  RunWorker(*manager, 1);
  std::shared_ptr<QImage> head, tail;
  ASSERT_EQ(manager->GetHeadTailThumbnail(0, 0, 1, head), S_OK);
  ASSERT_EQ(manager->GetHeadTailThumbnail(0, 0, 0, tail), S_OK);
  EXPECT_NE(*head, *tail);
  // testsrc2 fills the whole 4:3 frame: no black bars in a 4:3 thumbnail.
  EXPECT_NE(head->pixel(2, 72), qRgb(0, 0, 0));
}

TEST_F(TimelineThumbnailTest, OpeningTheContentAgainReusesTheJpegs) {
  AddMovie(0, 0, "a.mp4", 20);
  // The temporary manager dies at the end of this statement, so the next one starts without
  // pictures in memory.
  RunWorker(*MakeManager(), 1);
  const auto jpegs = Jpegs();
  ASSERT_EQ(jpegs.size(), 2u);
  const auto written = fs::last_write_time(jpegs[0]);
  const std::size_t asked = player_->AskedFrames().size();

  auto manager = MakeManager();
  // Two, because the first run's notice is still counted; reused files are announced as well.
  RunWorker(*manager, 2);
  EXPECT_EQ(player_->AskedFrames().size(), asked);
  EXPECT_EQ(fs::last_write_time(jpegs[0]), written);
  EXPECT_EQ(Notices(), 2u);
  std::shared_ptr<QImage> picture;
  EXPECT_EQ(manager->GetHeadTailThumbnail(0, 0, 0, picture), S_OK);
}

TEST_F(TimelineThumbnailTest, ADamagedJpegLeavesTheFileWithoutPicturesOrNotice) {
  AddMovie(0, 0, "a.mp4", 20);
  RunWorker(*MakeManager(), 1);
  for (const fs::path& jpeg : Jpegs()) fs::resize_file(jpeg, 10);
  // Queued after the damaged one: its notice shows the worker got past it.
  AddMovie(1, 1000, "b.mp4", 20);
  // Drops the notice of the first run, so that the one awaited below can only come from this
  // manager.
  messages_.clear();
  auto manager = MakeManager();
  RunWorker(*manager, 1);
  ASSERT_EQ(Notices(), 1u);
  // The end frame 1000 + 600 tells that the notice belongs to b.mp4.
  EXPECT_EQ(messages_[0].lParam, 1600);
  std::shared_ptr<QImage> picture;
  EXPECT_EQ(manager->GetHeadTailThumbnail(0, 0, 1, picture), E_FAIL);
  EXPECT_EQ(manager->GetHeadTailThumbnail(0, 0, 0, picture), E_FAIL);
  EXPECT_EQ(manager->GetHeadTailThumbnail(1, 0, 1, picture), S_OK);
}

TEST_F(TimelineThumbnailTest, NothingIsDecodedWhilePlaying) {
  AddMovie(0, 0, "a.mp4", 20);
  player_->playState = PlayState_Playing;
  auto manager = MakeManager();
  // The worker is started by hand because the play state has to change while it runs; pausing must
  // be enough to set it going, without a restart.
  manager->StartHeadTailThumbnailThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(player_->AskedFrames().empty());
  EXPECT_TRUE(Jpegs().empty());
  player_->playState = PlayState_Paused;
  EXPECT_TRUE(QTest::qWaitFor([&] { return Notices() >= 1; }, kWaitCapMs));
  manager->StopHeadTailThumbnailThread();
  EXPECT_EQ(Notices(), 1u);
  EXPECT_EQ(Jpegs().size(), 2u);
}

TEST_F(TimelineThumbnailTest, StopRacingAPassLeavesWholeJpegsAndNoLateNotice) {
  AddMovie(0, 0, "a.mp4", 20);
  AddMovie(1, 0, "b.mp4", 20);
  for (int round = 0; round < StressRounds(60); ++round) {
    auto manager = MakeManager();
    manager->StartHeadTailThumbnailThread();
    // Spreads the stop over the first 40 milliseconds of a pass: round 1 waits 997 microseconds,
    // round 41 wraps from 40877 to 877.
    std::this_thread::sleep_for(std::chrono::microseconds((round * 997) % 40000));
    manager->StopHeadTailThumbnailThread();
    // Once stopped, the worker has posted all it ever will.
    const std::size_t delivered = [&] {
      QCoreApplication::processEvents();
      return Notices();
    }();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(Notices(), delivered);
    for (const fs::path& jpeg : Jpegs()) EXPECT_FALSE(QImage(QString::fromStdString(jpeg.string())).isNull()) << jpeg;
    // After odd rounds the folder goes, so the next pass has to write everything anew; after even
    // rounds it meets whatever the stopped pass left.
    if (round % 2) fs::remove_all(ContentFolder());
  }
}

TEST_F(TimelineThumbnailTest, DestroyingTheManagerClearsOldTimelineThumbnails) {
  const fs::path root = folder_.File("thumbs") / "TimelineThumbnail";
  fs::create_directories(root / "old content");
  fs::create_directories(root / "new content");
  const fs::path old = root / "old content" / "x_head.jpg";
  const fs::path recent = root / "new content" / "y_head.jpg";
  std::ofstream(old) << "old";
  std::ofstream(recent) << "recent";
  // Set after the stream has closed, since writing would renew the time. The folder itself was
  // only just made, so its age has to be judged by the file inside.
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  // The worker never ran here; destroying the manager alone does the clearing.
  MakeManager().reset();
  EXPECT_FALSE(fs::exists(root / "old content"));
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_EQ(log_->Count(Level::Info, L"delete old timeline thumbnail elapsed time "), 1);
}

TEST_F(TimelineThumbnailTest, WithoutAThumbnailFolderNothingIsWrittenOrDeletedElsewhere) {
  AddMovie(0, 0, "a.mp4", 20);
  product_->thumbnailFolder.clear();
  const fs::path here = fs::current_path();
  // A relative TimelineThumbnail path would now resolve to the stray folder below, whose file is
  // 40 days old and so would fall to the clearing.
  fs::current_path(folder_.Path());
  const fs::path stray = folder_.File("TimelineThumbnail") / "c" / "x_head.jpg";
  fs::create_directories(stray.parent_path());
  std::ofstream(stray) << "kept";
  fs::last_write_time(stray, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  {
    // The inner block ends the manager while the current folder is still the temporary one, so its
    // destructor is put to the test too.
    auto manager = MakeManager();
    RunWorker(*manager, 0);
    EXPECT_EQ(Notices(), 0u);
  }
  // Restored before the checks, because the current folder belongs to the whole process and later
  // tests would inherit it.
  fs::current_path(here);
  EXPECT_TRUE(fs::exists(stray));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder_.File("TimelineThumbnail")))
    ++entries;
  // The folder c and the file in it; anything the worker wrote here would raise the count.
  EXPECT_EQ(entries, 2u);
}

}  // namespace
