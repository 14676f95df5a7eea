/*
 * Drives CTimeLineFileManager with a fake player whose readers serve generated tones, and checks
 * what its worker thread leaves behind: cache files beside the movies, log lines and posted
 * messages. Most tests add movies, make a manager, refresh it, start the worker, wait for complete
 * caches and stop it before they compare anything. The movies' bytes live on disk, in the player's
 * readers and in a map that the worker's own readers look up by path. Cache files outlast a
 * manager, so several tests make a second one to see what it reuses, refuses or resumes.
 */
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"

#include "JovFilePlayer/timeline/waveform/CWaveformCacheResampler.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <QCoreApplication>
#include "../waveform/WaveformTestMedia.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/com/Result.h"

#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using Level = RecordingLogWriter::Level;

// The threads of this process.
std::size_t ThreadCount() {
  // Linux lists one directory per live thread here, so counting the entries counts the threads.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// The nice value of this process's thread with the given kernel name, or
// nullopt while there is none.
std::optional<int> NiceOfThread(const std::string& kernelName) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm != kernelName) continue;
    // The name may itself hold spaces or parentheses, so splitting starts behind the last closing
    // one. The state is field 3 of the line and the nice value field 19, which makes 19 - 3 + 1 =
    // 17 reads.
    std::string stat;
    std::getline(std::ifstream(task.path() / "stat"), stat);
    // The fields after the name, which is in parentheses, start with the
    // state; the nice value is the 17th of them.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 17; ++i) fields >> field;
    return std::stoi(field);
  }
  return std::nullopt;
}

class TimeLineFileManagerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests may rely on setting_ being
  // there when MakeManager passes it on.
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(setting_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(setting_->SetWaveformFileDestType(1), S_OK);
    ASSERT_EQ(setting_->SetWaveformShowType(1), S_OK);
  }

  // A movie on disk and the player's reader of it.
  platform::ComPtr<PcmFileReader> AddMovie(INT track, INT start, INT end, const std::string& name, double seconds) {
    const std::wstring path = platform::WideFromPath(folder_.File(name));
    auto pcm = MakeTonePcm16(16000, 2, seconds);
    WriteBytes(platform::PathFromWide(path), pcm);
    // The key must equal the path the worker's reader is opened with, or its Open finds nothing
    // and fails.
    pcms_[path] = pcm;
    auto reader = MakeReader(16000, 16, 2, pcm);
    reader->SetPath(path);
    // Tracks appear as they are needed; naming track 1 first would leave an empty track 0.
    if (player_->tracks.size() <= static_cast<std::size_t>(track))
      player_->tracks.resize(static_cast<std::size_t>(track) + 1);
    player_->tracks[static_cast<std::size_t>(track)].files.push_back(
        {start, end, 0, platform::ComPtr<IRovaFileReader>(reader.Get())});
    return reader;
  }

  std::unique_ptr<CTimeLineFileManager> MakeManager() {
    // The reader factory captures the fixture and reads pcms_, so a manager must be gone before
    // the fixture is, and no movie may be added while the worker runs.
    return std::make_unique<CTimeLineFileManager>(
        log_.Get(), product_.Get(), setting_.Get(), L"山田 clip_0a1b2c3d", player_.Get(),
        std::vector<std::wstring>{L"CH1", L"CH2"}, [this](IRovaFileReader** out) {
          // The pass's own reader learns its movie at Open.
          auto reader = platform::ComPtr<OpeningReader>(new OpeningReader(pcms_));
          *out = reader.Detach();
          return S_OK;
        });
  }

  // Waits until every file's published cache is complete.
  void WaitForCaches(CTimeLineFileManager& manager, const std::vector<std::pair<INT, INT>>& files) {
    // S_OK alone is not enough, because a cache can be handed out while it is still being filled.
    // A timeout ends only this helper, not the test that called it.
    for (const auto& [track, index] : files) {
      ASSERT_TRUE(WaitFor([&, track = track, index = index] {
        std::shared_ptr<CWaveformReader> reader;
        std::shared_ptr<CWaveformDisplayCache> display;
        return manager.GetWaveformCache(track, index, reader, display) == S_OK && reader->IsComplete();
      })) << "track "
          << track << ", file " << index;
    }
  }

  // Stands in for the reader a pass opens itself. Open picks the audio by path, and the audio
  // calls go to the inner reader, so they need a successful Open first.
  class OpeningReader final : public platform::ComObject<IRovaFileReader> {
   public:
    explicit OpeningReader(const std::map<std::wstring, std::vector<std::uint8_t>>& pcms) : pcms_(pcms) {}
    HRESULT Open(const wchar_t* path, UINT, ID3D11Device*, platform::Event*) noexcept override {
      const auto found = pcms_.find(path);
      if (found == pcms_.end()) return E_FAIL;
      inner_ = MakeReader(16000, 16, 2, found->second);
      return S_OK;
    }
    HRESULT Close() noexcept override { return S_OK; }
    // The caches get complete although this and the other unsupported calls fail, so building one
    // depends on the audio calls alone.
    HRESULT GetPath(const wchar_t**) noexcept override { return E_NOTIMPL; }
    HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
    HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
    HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override { return inner_->GetAudioInfo(out); }
    HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetAudioLength(INT64* length) noexcept override { return inner_->GetAudioLength(length); }
    HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
    HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override {
      return inner_->GetAudioBuffer(position, buffer, count, delivered, option);
    }
    HRESULT Activate(INT) noexcept override { return S_OK; }
    HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

   private:
    const std::map<std::wstring, std::vector<std::uint8_t>>& pcms_;
    platform::ComPtr<PcmFileReader> inner_;
  };

  // Declared first and so destroyed last: the product is made with this path, and the movies and
  // caches lie here.
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<IJovPlayerSetting> setting_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  std::map<std::wstring, std::vector<std::uint8_t>> pcms_;
};

TEST_F(TimeLineFileManagerTest, RefreshSortsFilesAndPositions) {
  // Added in the wrong order on purpose, since the manager has to sort by start.
  AddMovie(0, 500, 900, "b.wav", 1);
  AddMovie(0, 0, 500, "a.wav", 1);
  AddMovie(1, 100, 900, "Müller.wav", 1);
  auto manager = MakeManager();
  INT recording = -1;
  EXPECT_EQ(manager->Refresh(&recording), S_OK);
  EXPECT_EQ(recording, 0);
  EXPECT_EQ(manager->GetTrackCount(), 2);
  // The starts and ends of all tracks in one sorted list without repeats: 500 is both an end and a
  // start on track 0, and 900 ends a file on each track, yet both appear once.
  EXPECT_EQ(manager->GetPositions(), (std::vector<INT>{0, 100, 500, 900}));
  std::shared_ptr<CWaveformReader> reader;
  std::shared_ptr<CWaveformDisplayCache> display;
  // A file that exists but has no cache yet, as no worker was started, is told apart from an index
  // out of range. Track 0 has files 0 and 1, so 2 is the first bad one.
  EXPECT_EQ(manager->GetWaveformCache(0, 0, reader, display), E_NOINTERFACE);
  EXPECT_EQ(manager->GetWaveformCache(0, 2, reader, display), E_INVALIDARG);
  EXPECT_EQ(manager->GetWaveformCache(4, 0, reader, display), E_INVALIDARG);
}

TEST_F(TimeLineFileManagerTest, AnOverlayCoversTheFramesOfItsRangeWhenItNamesAnImage) {
  auto reader = AddMovie(0, 100, 900, "a.wav", 1);
  reader->AddOverlay(0, 50, nullptr, 1);  // unreadable: skipped
  reader->AddOverlay(0, 50, platform::ComPtr<IRovaImageOverlay>(new FixedOverlay(L"", 1)).Get(), 2);
  reader->AddOverlay(10, 50, platform::ComPtr<IRovaImageOverlay>(new FixedOverlay(L"/stills/山田.png", 0)).Get(), 3);
  reader->AddOverlay(40, 80, platform::ComPtr<IRovaImageOverlay>(new FixedOverlay(L"/stills/b.png", 1)).Get(), 4);
  auto manager = MakeManager();
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
  struct Case {
    INT frame, covered, enabled;
  };
  // Overlay ranges count from the file's start at 100 and exclude their end. Frame 105 lies only
  // in the first two overlays, which do not count. Frame 149 is file frame 49, inside both 10 to
  // 50 and 40 to 80, and the earlier, disabled overlay decides. At 150 the first has ended, so the
  // enabled one takes over until 179.
  for (const Case& c :
       {Case{105, 0, 0}, Case{110, 1, 0}, Case{149, 1, 0}, Case{150, 1, 1}, Case{179, 1, 1}, Case{180, 0, 0}}) {
    INT covered = -1, enabled = -1;
    EXPECT_EQ(manager->GetImageOverlayState(0, 0, c.frame, &covered, &enabled), S_OK);
    EXPECT_EQ(covered, c.covered) << c.frame;
    EXPECT_EQ(enabled, c.enabled) << c.frame;
  }
  // Starting from -1 shows that the failing call still resets covered to 0.
  INT covered = -1, enabled = -1;
  EXPECT_EQ(manager->GetImageOverlayState(0, 1, 110, &covered, &enabled), E_INVALIDARG);
  EXPECT_EQ(covered, 0);
}

TEST_F(TimeLineFileManagerTest, AFileOpenForWritingIsARecordingWithTheFeatureOn) {
  AddMovie(0, 0, 500, "rec.wav", 1);
  // With a write time an hour back, the recording found below cannot come from a recent change of
  // the file, only from the open descriptor.
  std::filesystem::last_write_time(folder_.File("rec.wav"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const int writer = open(folder_.File("rec.wav").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  auto manager = MakeManager();
  INT recording = -1;
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(&recording)));
  EXPECT_EQ(recording, 0);
  // The same manager is refreshed again, so the feature has to be read at each Refresh and not
  // just when the manager is made.
  product_->playerFeatures.insert(kPlayerFeatureRecordingCheck);
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(&recording)));
  EXPECT_EQ(recording, 1);
  // Closing the descriptor is the only change before the last Refresh, which must drop the earlier
  // result.
  close(writer);
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(&recording)));
  EXPECT_EQ(recording, 0);
}

TEST_F(TimeLineFileManagerTest, TheWorkerBuildsCachesInTurnsAndReusesCompleteOnes) {
  AddMovie(0, 0, 500, "long.wav", 95);
  AddMovie(1, 0, 500, "short.wav", 12);
  {
    // The scope destroys the first manager, so the second can only get its caches from disk.
    auto manager = MakeManager();
    EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
    manager->StartWaveformCacheThread();
    WaitForCaches(*manager, {{0, 0}, {1, 0}});
    manager->StopWaveformCacheThread();
  }
  EXPECT_EQ(log_->Count(Level::Info, L"Generating waveform cache : "), 2);
  const auto built = ReadBytes(folder_.File("long.wav.ylfc"));
  // 95 seconds make ten chunks of 10 seconds, each 64 bytes and 4000 for each of two channels. The
  // last chunk covers 5 seconds and lacks 500 values of 4 bytes per channel: 116 + 80640 - 4000 =
  // 76756 bytes.
  ASSERT_EQ(built.size(), 116u + 10 * (64 + 2 * 4000) - 2 * 500 * 4);
  // A slow machine ends a pass before its file is done, and the next turn
  // resumes that file's cache.
  const int resumed = log_->Count(Level::Debug, L"Existing cache file found : ");

  auto manager = MakeManager();
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
  manager->StartWaveformCacheThread();
  WaitForCaches(*manager, {{0, 0}, {1, 0}});
  manager->StopWaveformCacheThread();
  // Still the two from the first run: complete caches are neither generated nor resumed, and the
  // bytes stay as they were.
  EXPECT_EQ(log_->Count(Level::Info, L"Generating waveform cache : "), 2);
  EXPECT_EQ(log_->Count(Level::Debug, L"Existing cache file found : "), resumed);
  EXPECT_EQ(ReadBytes(folder_.File("long.wav.ylfc")), built);
}

TEST_F(TimeLineFileManagerTest, TheWorkerRunsAtTheLowestPriority) {
  // Five minutes of audio keep the worker busy long enough to be seen in the thread list.
  AddMovie(0, 0, 500, "long.wav", 300);
  auto manager = MakeManager();
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
  manager->StartWaveformCacheThread();
  std::optional<int> nice;
  // Linux keeps 15 characters of a thread's name, hence the cut one. Until the thread exists the
  // value is nullopt, which never equals 19, so polling goes on; 19 is the lowest priority there
  // is.
  WaitFor([&] { return (nice = NiceOfThread("WaveformCacheTh")) == 19; });
  manager->StopWaveformCacheThread();
  EXPECT_EQ(nice, 19);
}

TEST_F(TimeLineFileManagerTest, EachPassAndEachCompleteCachePostsOneNotice) {
  AddMovie(0, 0, 500, "long.wav", 300);
  AddMovie(1, 200, 700, "short.wav", 12);
  std::vector<RecordedMessage> messages;
  MessageRecorder bar(messages);
  // Posted messages arrive only when this thread handles its events, so that comes first. Counting
  // by lParam works because the two files end at different frames, and the thread check shows that
  // delivery happens here and not on the worker.
  auto countFor = [&](LPARAM end) {
    QCoreApplication::processEvents();
    return std::count_if(messages.begin(), messages.end(), [&](const RecordedMessage& m) {
      return m.message == WM_WAVEFORM_DATA_READY && m.lParam == end && m.thread == std::this_thread::get_id();
    });
  };
  {
    auto manager = MakeManager();
    EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
    // Set before the worker starts, so that the notice of the very first pass has a window to go
    // to.
    manager->SetTargetWindow(bar.Handle());
    manager->StartWaveformCacheThread();
    WaitForCaches(*manager, {{0, 0}, {1, 0}});
    manager->StopWaveformCacheThread();
  }
  // A pass logs one of these two lines, depending on whether it begins a cache or resumes one, so
  // their sum is the number of passes however slow the machine is.
  const int passes =
      log_->Count(Level::Info, L"Starting processing.") + log_->Count(Level::Debug, L"Starting resume processing.");
  EXPECT_EQ(countFor(500) + countFor(700), passes);
  EXPECT_EQ(countFor(700), 1);
  EXPECT_GE(passes, 2);
  // A notice carries its file's range, start in wParam and end in lParam: 0 and 500 or 200 and
  // 700.
  for (const RecordedMessage& m : messages) EXPECT_EQ(m.wParam, m.lParam == 500 ? 0u : 200u);

  messages.clear();
  auto manager = MakeManager();
  EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
  manager->SetTargetWindow(bar.Handle());
  manager->StartWaveformCacheThread();
  WaitForCaches(*manager, {{0, 0}, {1, 0}});
  manager->StopWaveformCacheThread();
  // Both caches are complete on disk now, so each file gives a single notice, even the long one
  // that may have taken several passes before.
  EXPECT_EQ(countFor(500), 1);
  EXPECT_EQ(countFor(700), 1);
}

TEST_F(TimeLineFileManagerTest, ARefusedCacheIsMadeAgain) {
  AddMovie(0, 0, 500, "m.wav", 25);
  auto runWorker = [&] {
    auto manager = MakeManager();
    EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
    manager->StartWaveformCacheThread();
    WaitForCaches(*manager, {{0, 0}});
    manager->StopWaveformCacheThread();
  };
  runWorker();
  const auto cache = folder_.File("m.wav.ylfc");
  const auto built = ReadBytes(cache);
  // 25 seconds are two full chunks and a half one: 116 + 3 * 8064 - 4000 = 20308 bytes.
  ASSERT_EQ(built.size(), 116u + 3 * (64 + 2 * 4000) - 2 * 500 * 4);

  // Three bytes less fall into the last chunk, which is number 2 counted from 0; a single byte too
  // many must be noticed as well.
  auto cut = built;
  cut.resize(cut.size() - 3);
  auto longer = built;
  longer.push_back(0);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const wchar_t* reason;
  } damaged[] = {
      {"cut", cut, L"Cache file size is smaller than expected at chunk 2"},
      {"longer", longer, L"Cache file size is larger than expected."},
  };
  for (const auto& d : damaged) {
    WriteBytes(cache, d.bytes);
    // The log keeps growing over all cases, so the count before the run is needed to see exactly
    // one more refusal.
    const int refused = log_->Count(Level::Warn, L"Cache file is invalid. Generating new cache");
    runWorker();
    EXPECT_GE(log_->Count(Level::Error, d.reason), 1) << d.name;
    EXPECT_EQ(log_->Count(Level::Warn, L"Cache file is invalid. Generating new cache"), refused + 1) << d.name;
    // The same audio gives the same bytes, so a remade cache can be compared with the first one as
    // a whole.
    EXPECT_EQ(ReadBytes(cache), built) << d.name;
  }

  // A cache of other audio (one channel of the same bytes), which a resume
  // would extend with samples of another shape.
  {
    const std::wstring moviePath = platform::WideFromPath(folder_.File("m.wav"));
    auto mono = MakeReader(16000, 16, 1, pcms_[moviePath]);
    CWaveformCacheWriter writer(nullptr, nullptr);
    platform::Event stop(platform::Event::ResetMode::Manual);
    // Set before Create, so the writer gives up with E_ABORT and leaves an unfinished cache for
    // the mono audio, which the worker then finds.
    stop.Set();
    ASSERT_EQ(writer.Create(moviePath, moviePath + L".ylfc", mono.Get(), &stop), E_ABORT);
    runWorker();
    EXPECT_GE(log_->Count(Level::Error, L"Cache file does not match the audio of its movie"), 1);
    EXPECT_EQ(ReadBytes(cache), built);
  }

  // Other first bytes of the movie: the cache is made again for them.
  auto movie = ReadBytes(folder_.File("m.wav"));
  // Flipping the bits changes the byte whatever it was and keeps the file's size. pcms_ keeps the
  // old bytes, so the audio the readers deliver is the same as before.
  movie[100] ^= 0xFF;
  WriteBytes(folder_.File("m.wav"), movie);
  runWorker();
  EXPECT_EQ(log_->Count(Level::Error, L"Source file has been modified"), 2) << "in both phases of the worker";
  bool growing = true;
  const std::wstring moviePath = platform::WideFromPath(folder_.File("m.wav"));
  auto reader = MakeReader(16000, 16, 2, pcms_[moviePath]);
  EXPECT_TRUE(CheckWaveformCacheFile(nullptr, moviePath, reader.Get(), moviePath + L".ylfc", growing));
  auto remade = ReadBytes(cache);
  ASSERT_EQ(remade.size(), built.size());
  // Bytes 52 to 83 hold the digest and must differ. With the old digest copied over them, all
  // other bytes have to match, as the audio did not change.
  EXPECT_FALSE(std::equal(remade.begin() + 52, remade.begin() + 84, built.begin() + 52)) << "the new head's digest";
  std::copy(built.begin() + 52, built.begin() + 84, remade.begin() + 52);
  EXPECT_EQ(remade, built);
}

TEST_F(TimeLineFileManagerTest, AStopRacingAPassLeavesAResumableCacheNoThreadAndNoLateNotice) {
  const auto movie = AddMovie(0, 0, 500, "m.wav", 40);
  std::vector<RecordedMessage> messages;
  MessageRecorder bar(messages);
  std::size_t threads = 0;
  // The rounds share one movie and its cache file, so a later round starts from whatever the stop
  // before it left.
  for (int round = 0; round < StressRounds(500); ++round) {
    auto manager = MakeManager();
    EXPECT_TRUE(SUCCEEDED(manager->Refresh(nullptr)));
    manager->SetTargetWindow(bar.Handle());
    manager->StartWaveformCacheThread();
    // Every third round stops at once; the others wait a little longer each time, up to 3493
    // microseconds in round 499, so that the stop hits different points of a pass.
    if (round % 3) std::this_thread::sleep_for(std::chrono::microseconds(round * 7));
    manager->StopWaveformCacheThread();
    // Once stopped, the worker has posted all it ever will.
    QCoreApplication::processEvents();
    const std::size_t delivered = messages.size();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.size(), delivered) << "round " << round;
    // Taken after the first round and not before it, so that threads which first use starts and
    // keeps are not mistaken for leaked workers.
    if (round == 0) threads = ThreadCount();
  }
  EXPECT_EQ(ThreadCount(), threads);
  bool growing = true;
  const std::wstring moviePath = platform::WideFromPath(folder_.File("m.wav"));
  // Whatever the last stop left, it is a consistent cache or none.
  if (std::filesystem::exists(folder_.File("m.wav.ylfc")) &&
      std::filesystem::file_size(folder_.File("m.wav.ylfc")) >= 116) {
    // Shorter files are left out because a stop can come before the 116 bytes ahead of the first
    // chunk are written.
    EXPECT_TRUE(CheckWaveformCacheFile(nullptr, moviePath, movie.Get(), moviePath + L".ylfc", growing));
  }
}

}  // namespace
