// The codec-SDK remux multiplexers on their own: a full FIFO ended by the
// stop event or by the time-out, the fast-start finishing refused on a
// volume without room, a multiplexer that received nothing, the sync mode,
// the work folder and times before the file's start.

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TeskRemuxer/mcmux/CMcMp4Multiplexer.h"
#include "TeskRemuxer/mcmux/CMcMptsMultiplexer.h"
#include "TeskRemuxer/streams/CVideoStream.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Takes the place of statvfs in the volume probe: it ignores the path and reports success with the
// same figures for whatever volume is asked about.
int FullVolumeStatVfs(const char*, struct statvfs* result) {
  *result = {};
  // Both size fields get the same value, so the free bytes come to 262144 * 4096 = 1 GiB whichever
  // of them a caller multiplies by.
  result->f_bsize = result->f_frsize = 4096;
  result->f_blocks = 1 << 20;
  result->f_bavail = result->f_bfree = (1u << 30) / 4096;  // 1 GiB: less than the bytes pushed plus 1 GiB
  return 0;
}

// The frame duration is in units of 100 ns: 400000 is 40 ms, which matches the 25 pictures a
// second of the clips generated below.
RemuxVideoInfo SmallVideo() {
  RemuxVideoInfo video{};
  video.width = 320;
  video.height = 240;
  video.avgFrameDuration = 400000;
  return video;
}

class McRemuxMultiplexerTest : public ::testing::Test {
 protected:
  std::wstring Output(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }

  TemporaryFolder folder_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  // Manual reset keeps the event set until Reset is called. The multiplexers get only its address;
  // they are locals of the test bodies and so are released before the fixture goes.
  platform::Event stop_{platform::Event::ResetMode::Manual};
};

// A unit larger than the video FIFO waits for room the SDK never makes
// before the announcement: the stop event ends the wait with 1, a clock
// that has run past 60 s with 0x80046102.
TEST_F(McRemuxMultiplexerTest, AFullFifoEndsOnTheStopEventOrAfterSixtySeconds) {
  const std::vector<BYTE> huge(80u << 20, 0);
  for (const bool byStop : {true, false}) {
    SCOPED_TRACE(byStop ? "stop event" : "time-out");
    // The first round leaves the event set; without the reset the time-out round would end on the
    // stop event too.
    stop_.Reset();
    std::atomic<ULONGLONG> now{0};
    ComPtr<ITeskRemuxMultiplexer> mux;
    // The last argument is the clock, in milliseconds. In the time-out round each reading moves it
    // on by 30 s (30000, 60000, 90000), so the limit passes after a few readings without a real
    // wait. In the stop round it stands at 0, so the time-out cannot be what ends the wait.
    ASSERT_EQ((platform::CreateComObject<CMcMptsMultiplexer, ITeskRemuxMultiplexer>(
                  mux.ReleaseAndGetAddressOf(), platform::NoInit{}, &stop_, logger_.Get(),
                  [&now, byStop] { return byStop ? now.load() : now += 30000; })),
              S_OK);
    TeskMptsContainerParam container{};
    ASSERT_EQ(mux->Open(Output(byStop ? "stop.m2ts" : "late.m2ts").c_str(), 0, 0, &container), S_OK);
    const RemuxVideoInfo video = SmallVideo();
    ASSERT_EQ(mux->AddDemuxVideoInfo(10, &video), S_OK);
    // Set before the push, so the wait finds the event already signalled and the test needs no
    // second thread.
    if (byStop) stop_.Set();
    SAMPLE_INFO sample{};
    sample.bTimeValid = 1;
    const HRESULT put = mux->SetVideoEsBuffer(&sample, huge.data(), static_cast<UINT>(huge.size()), 0);
    // The value 1 is a success code to SUCCEEDED(), so the result is compared exactly and not
    // merely tested for failure.
    EXPECT_EQ(put, byStop ? static_cast<HRESULT>(1) : TESK_REMUX_E_MUXER_TIMEOUT);
    EXPECT_EQ(mux->Close(), S_OK);
  }
}

TEST_F(McRemuxMultiplexerTest, FastStartIsNotFinishedWithoutRoomAndAnEmptyFileClosesCleanly) {
  TemporaryFolder sources;
  const std::string source = (sources.Path() / "in.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=1:size=320x240:rate=25", "-c:v", "libx264",
                                "-preset", "ultrafast", "-g", "25", "-f", "mpegts", source}));
  const std::vector<RemuxedUnit> units = DemuxRemuxedUnits(source);
  ASSERT_FALSE(units.empty());

  TeskMp4ContainerParam container{};
  container.bFastStartMoov = 1;
  ComPtr<ITeskRemuxMultiplexer> mux;
  // Only the free-space half of the probe is replaced; the other half still asks the real statfs.
  ASSERT_EQ((platform::CreateComObject<CMcMp4Multiplexer, ITeskRemuxMultiplexer>(
                mux.ReleaseAndGetAddressOf(), platform::NoInit{}, &stop_, logger_.Get(), nullptr,
                VolumeProbe(&::statfs, &FullVolumeStatVfs))),
            S_OK);
  ASSERT_EQ(mux->Open(Output("full.mp4").c_str(), 0, 0, &container), S_OK);
  CVideoStream stream(logger_.Get());
  const RemuxVideoInfo video = SmallVideo();
  ASSERT_EQ(stream.Init(10, &video, mux.Get()), S_OK);
  std::int64_t pushed = 0;
  for (const RemuxedUnit& unit : units) {
    SAMPLE_INFO sample{};
    sample.rtStart = unit.start;
    sample.rtStop = unit.stop;
    // A negative start marks a unit without a time of its own, so it is pushed with the time
    // flagged as not valid.
    sample.bTimeValid = unit.start >= 0;
    sample.cbSize = static_cast<std::uint32_t>(unit.data.size());
    ASSERT_EQ(mux->SetVideoEsBuffer(&sample, unit.data.data(), sample.cbSize, unit.key ? DMUX_CHUNK_RANDOM_ACCESS : 0),
              S_OK);
    pushed += static_cast<std::int64_t>(unit.data.size());
  }
  // The forecast is the payload plus one percent in whole numbers. Multiplying first keeps the
  // remainder: 1000050 bytes give 1010050, while dividing first would give 1010000.
  EXPECT_EQ(mux->GetCurrentOutputFileSize(), pushed * 101 / 100) << "the finished size foreseen";
  // The probe reports exactly 1 GiB free and finishing wants the pushed bytes on top of that, so
  // even this one-second clip is refused.
  EXPECT_EQ(mux->Close(), TESK_REMUX_E_DISK_FULL);
  std::ifstream written(folder_.File("full.mp4"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  // An MP4 file keeps its index in the moov box; without that name anywhere in the bytes, the
  // index was never written.
  EXPECT_EQ(bytes.find("moov"), std::string::npos) << "the file is left unfinished";

  // Nothing pushed: nothing to finish, and the SDK multiplexer is freed
  // (the sanitizer build sees a leak otherwise).
  ComPtr<ITeskRemuxMultiplexer> empty;
  ASSERT_EQ(CMcMp4Multiplexer::Create(empty.ReleaseAndGetAddressOf(), &stop_, logger_.Get()), S_OK);
  // The container still asks for fast start, so this also covers closing an empty file on the path
  // that was refused above.
  ASSERT_EQ(empty->Open(Output("empty.mp4").c_str(), 0, 0, &container), S_OK);
  EXPECT_EQ(empty->Close(), S_OK);
  EXPECT_TRUE(platform::QueryAs<ITeskRemuxMultiplexer2>(empty.Get())) << "closing with progress is offered";
}

TEST_F(McRemuxMultiplexerTest, TheTimeStampSettingChoosesTheSyncMode) {
  // Pairs of setting and expected SDK mode. The numbers do not map onto themselves: 0 gives 2, 1
  // gives 0 and 2 gives 1.
  const std::pair<INT, int> cases[] = {{0, 2}, {1, 0}, {2, 1}};
  for (const auto& [useTimeStamp, syncMode] : cases) {
    SCOPED_TRACE(useTimeStamp);
    // A logger for each case keeps a line logged by an earlier multiplexer from satisfying the
    // check.
    auto logger = RecordingTeskLogger::Create();
    ComPtr<ITeskRemuxMultiplexer> mux;
    ASSERT_EQ(CMcMp4Multiplexer::Create(mux.ReleaseAndGetAddressOf(), &stop_, logger.Get()), S_OK);
    TeskMp4ContainerParam container{};
    container.bUseTimeStamp = useTimeStamp;
    ASSERT_EQ(mux->Open(Output("sync-" + std::to_string(useTimeStamp) + ".mp4").c_str(), 0, 0, &container), S_OK);
    EXPECT_TRUE(
        logger->Contains(RecordingTeskLogger::Level::Info, L"mux_settings sync_mode " + std::to_wstring(syncMode)));
    EXPECT_EQ(mux->Close(), S_OK);
  }
}

TEST_F(McRemuxMultiplexerTest, FastStartWithAWorkFolderThatIsAFileRefusesToOpen) {
  const std::filesystem::path plain = folder_.File("work");
  std::ofstream(plain) << "not a folder";
  // The container holds only a raw pointer to this text, so the string needs a name and must live
  // until Open has returned.
  const std::wstring work = platform::WideFromPath(plain);
  TeskMp4ContainerParam container{};
  container.bFastStartMoov = 1;
  container.pWorkFolderPath = work.c_str();
  ComPtr<ITeskRemuxMultiplexer> mux;
  ASSERT_EQ(CMcMp4Multiplexer::Create(mux.ReleaseAndGetAddressOf(), &stop_, logger_.Get()), S_OK);
  EXPECT_EQ(mux->Open(Output("work.mp4").c_str(), 0, 0, &container), TESK_REMUX_E_MUXER_SETUP);
}

// Units timed before the file's start (a source positioned ahead of its
// first key picture) are moved later together with all that follow, so no
// two get the same time.
TEST_F(McRemuxMultiplexerTest, TimesBeforeTheStartAreShiftedNotForcedToZero) {
  TemporaryFolder sources;
  const std::string source = (sources.Path() / "in.ts").string();
  // With -bf 0 there are no B pictures, so the units arrive in the order they are shown and the
  // sixth one is also the sixth in time.
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=1:size=320x240:rate=25", "-c:v", "libx264",
                                "-preset", "ultrafast", "-g", "25", "-bf", "0", "-f", "mpegts", source}));
  const std::vector<RemuxedUnit> units = DemuxRemuxedUnits(source);
  ASSERT_FALSE(units.empty());
  ComPtr<ITeskRemuxMultiplexer> mux;
  ASSERT_EQ(CMcMp4Multiplexer::Create(mux.ReleaseAndGetAddressOf(), &stop_, logger_.Get()), S_OK);
  TeskMp4ContainerParam container{};
  ASSERT_EQ(mux->Open(Output("early.mp4").c_str(), 0, 0, &container), S_OK);
  const RemuxVideoInfo video = SmallVideo();
  ASSERT_EQ(mux->AddDemuxVideoInfo(10, &video), S_OK);
  // The first five pictures lie before 0.
  const std::int64_t offset = units[5].start;
  for (const RemuxedUnit& unit : units) {
    SAMPLE_INFO sample{};
    // Subtracting the sixth picture's start puts the first five at -0.20, -0.16, -0.12, -0.08 and
    // -0.04 s and the sixth at 0.
    sample.rtStart = unit.start - offset;
    sample.rtStop = unit.stop - offset;
    // The time is flagged valid even where it is negative, so the multiplexer has to deal with it
    // as a real time.
    sample.bTimeValid = 1;
    sample.cbSize = static_cast<std::uint32_t>(unit.data.size());
    ASSERT_EQ(mux->SetVideoEsBuffer(&sample, unit.data.data(), sample.cbSize, unit.key ? DMUX_CHUNK_RANDOM_ACCESS : 0),
              S_OK);
  }
  // Closing comes before the probe because ffprobe needs the index that finishing the file writes.
  ASSERT_EQ(mux->Close(), S_OK);
  const ProgramResult probed = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                           "packet=pts_time", "-of", "csv=p=0", folder_.File("early.mp4").string()});
  ASSERT_EQ(probed.exitCode, 0) << probed.errors;
  std::vector<double> times;
  std::istringstream lines(probed.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) times.push_back(std::stod(line));
  // Equal counts show that the early pictures were kept and not dropped.
  ASSERT_EQ(times.size(), units.size());
  // Only the steps are checked, not where the file begins. Had the early times been forced to 0,
  // the first six pictures would share one time and show steps of 0 instead of 1/25 s.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.04, 0.001) << i;
}

}  // namespace
