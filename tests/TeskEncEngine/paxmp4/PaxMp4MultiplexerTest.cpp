// The multiplexer over a stand-in of the library's exports: what it fills
// in the records, how it retries and maps the library's failures.
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncEngine/paxmp4/PaxMp4Records.h"
#include "TeskEncodeResult.h"
#include "common/engines/ZemMuxerBinding.h"
#include "platform/text/Path.h"
#include "support/LibavVideoEncoder.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// What the stand-in library was given, and what its puts answer.
struct LibraryLog {
  tagZemSystemStreamInfo system{};
  // The vectors grow across Opens and splits, so a test that checks their size clears the log
  // between its cases. Assigning {} resets the log in place and keeps g_library valid.
  std::vector<tagZemVideoStreamInfo> videos;
  std::vector<tagZemAudioStreamInfo> audios;
  std::vector<tagZemMediaSample> samples;
  HRESULT addAudioAnswer = S_OK;
  HRESULT startAnswer = S_OK;
  HRESULT putAnswer = S_OK;
  // Counts attempts, including refused ones and those with a null handle, whereas samples holds
  // just the accepted ones.
  int puts = 0;
  int closes = 0;
};
// The library's exports are plain function pointers without a context argument, so they reach the
// log through this global. It points into the running fixture and is null between tests.
LibraryLog* g_library = nullptr;
// Its address serves as a non-null handle; the value is not read.
int g_handle = 0;

// Creates the output, as the library does.
HRESULT FakeOpen(ZemMuxerHandle* handle, const tagZemSystemStreamInfo* info) {
  g_library->system = *info;
  // The temporary stream makes an empty file and closes it at the end of the statement. The file
  // on disk is real, so a test can check that the multiplexer removes it.
  std::ofstream(platform::PathFromWide(info->pOutputPath));
  *handle = &g_handle;
  return S_OK;
}
// Accepts whatever it gets, so a video codec refused in these tests is the multiplexer's own
// decision.
HRESULT FakeAddVideo(ZemMuxerHandle, int, const tagZemVideoStreamInfo* info) {
  g_library->videos.push_back(*info);
  return S_OK;
}
// The record is kept even when the configured answer refuses the stream.
HRESULT FakeAddAudio(ZemMuxerHandle, int, const tagZemAudioStreamInfo* info) {
  g_library->audios.push_back(*info);
  return g_library->addAudioAnswer;
}
HRESULT FakeStart(ZemMuxerHandle) { return g_library->startAnswer; }
std::mutex g_putLock;

// Serves both the video and the audio slot of the table, so units of the two streams land in one
// list in call order. The lock is needed because the race test pushes from two threads while a
// third reads the counter. A null handle is counted first and then answered with E_POINTER.
HRESULT FakePut(ZemMuxerHandle handle, int, const tagZemMediaSample* sample) {
  const std::lock_guard guard(g_putLock);
  ++g_library->puts;
  if (!handle) return E_POINTER;
  if (SUCCEEDED(g_library->putAnswer)) g_library->samples.push_back(*sample);
  return g_library->putAnswer;
}
HRESULT FakeFlush(ZemMuxerHandle) { return S_OK; }
HRESULT FakeClose(ZemMuxerHandle) {
  ++g_library->closes;
  return S_OK;
}

// The encode engine never ends a file's shown stretch early.
constexpr ZemMuxerApi kFakeApi{FakeOpen, FakeAddVideo, FakeAddAudio, FakeStart, FakePut,
                               FakePut,  FakeFlush,    FakeClose,    nullptr};

// Time that moves on by 1 ms at every sleep.
class SleepCountingClock final : public PollingClock {
 public:
  ULONGLONG NowMs() override { return now_; }
  // Advances by the time asked for without waiting, so a minute of retries takes no real minute.
  void SleepMs(DWORD ms) override { now_ += ms; }

 private:
  ULONGLONG now_ = 0;
};

// The frame rate is fixed at 30000/1001, which the record test finds again as numerator and
// denominator. The default field order 2 is the one that gives Interlace 0 there.
ComPtr<IRovaVideoInfo> VideoFormat(UINT width, UINT height, UINT64 aspect, INT fieldOrder = 2) {
  auto format = Nv12Format(width, height, RovaMakePair(30000, 1001));
  EXPECT_EQ(format->SetDisplayAspectRatio(aspect), S_OK);
  format->SetFieldOrder(fieldOrder);
  return format;
}

class PaxMp4Multiplexer : public ::testing::Test {
 protected:
  void SetUp() override { g_library = &library; }
  void TearDown() override { g_library = nullptr; }

  // Initialises a multiplexer on the fake table but leaves Open to the test. The output name is
  // fixed, so multiplexers made within one test share the path out.mp4.
  ComPtr<CPaxMp4Multiplexer> Make(INT fastStart = 0, INT expectedDurationMs = 0) {
    ComPtr<CPaxMp4Multiplexer> multiplexer(new CPaxMp4Multiplexer(logger.Get(), &kFakeApi, clock));
    TeskMp4ContainerParam container;
    container.MultiplexerType = 1;
    container.bFastStartMoov = fastStart;
    container.ExpectedDurationMs = expectedDurationMs;
    EXPECT_EQ(multiplexer->Init(platform::WideFromPath(folder.File("out.mp4")).c_str(), 1, &container), S_OK);
    return multiplexer;
  }
  // A real libav encoder supplies the stream description, and its bit rate of 4000000 has to show
  // up in the video record. It encodes nothing here: the tests push small byte arrays instead.
  ComPtr<ITeskVideoEncoder> Video(const ComPtr<IRovaVideoInfo>& format, TeskCodecType codec = TeskCodec_H264) {
    ComPtr<ITeskVideoEncoder> encoder;
    EXPECT_EQ(CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), codec, 4000000), S_OK);
    return encoder;
  }
  ComPtr<ITeskAudioEncoder> Audio(INT channels) {
    ComPtr<ITeskAudioEncoder> encoder;
    EXPECT_EQ(CPcmEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(channels).Get()), S_OK);
    return encoder;
  }

  LibraryLog library;
  TemporaryFolder folder;
  ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  std::shared_ptr<SleepCountingClock> clock = std::make_shared<SleepCountingClock>();
};

// The aspect in the record is that of one pixel, worked out from the display aspect and the shown
// size. 16:9 at 1440x1080 gives 16*1080 : 9*1440 = 17280 : 12960 = 4:3, and 4:3 at 720x480 gives
// 1920 : 2160 = 8:9. A coded height of 1088 is shown as 1080, while CodedHeight keeps 1088.
TEST_F(PaxMp4Multiplexer, TheRecordsDescribeTheOutputAndTheStreams) {
  const struct {
    UINT width, height;
    UINT64 aspect;
    INT fieldOrder;
    INT fastStart;
    // Fast start clears bit 0x2 of the flags, so 0x137 becomes 0x135. Field orders 0, 1 and 2 map
    // to Interlace 2, 3 and 0.
    std::uint32_t flags, shownHeight, aspectX, aspectY, interlace;
  } cases[] = {
      {1440, 1088, RovaMakePair(16, 9), 2, 1, 0x135, 1080, 4, 3, 0},
      {1920, 1088, RovaMakePair(16, 9), 0, 0, 0x137, 1080, 1, 1, 2},
      {720, 480, RovaMakePair(4, 3), 1, 0, 0x137, 480, 8, 9, 3},
      {1280, 720, RovaMakePair(16, 9), 2, 0, 0x137, 720, 1, 1, 0},
  };
  for (const auto& c : cases) {
    // Without this reset the size checks below would fail from the second case on.
    library = {};
    const auto format = VideoFormat(c.width, c.height, c.aspect, c.fieldOrder);
    const auto video = Video(format);
    const auto multiplexer = Make(c.fastStart);
    ASSERT_EQ(multiplexer->Open(video.Get(), Audio(6).Get()), S_OK);
    EXPECT_EQ(library.system.OutputType, ZemOutput_Mp4);
    EXPECT_EQ(library.system.Flags, c.flags);
    EXPECT_EQ(library.system.SplitSizeKB, 0x3FFFFFu);
    EXPECT_EQ(library.system.Mp4ExtraValue, 0x10000u);
    ASSERT_EQ(library.videos.size(), 1u);
    const tagZemVideoStreamInfo& v = library.videos[0];
    EXPECT_EQ(v.Size, 88u);
    EXPECT_EQ(v.VideoType, 384u);
    EXPECT_EQ(v.CodedHeight, c.height);
    EXPECT_EQ(v.DisplayHeight, c.shownHeight) << c.width;
    EXPECT_EQ(v.AspectX, c.aspectX) << c.width;
    EXPECT_EQ(v.AspectY, c.aspectY) << c.width;
    EXPECT_EQ(v.Interlace, c.interlace) << c.width;
    EXPECT_EQ(v.FrameRateNumerator, 30000u);
    EXPECT_EQ(v.FrameRateDenominator, 1001u);
    EXPECT_EQ(v.BitRate, 4000000u);
    ASSERT_EQ(library.audios.size(), 1u);
    EXPECT_EQ(library.audios[0].Channels, 2u) << "only the first pair is written";
    EXPECT_EQ(library.audios[0].SamplingRate, 48000u);
    EXPECT_EQ(library.audios[0].AudioType, 0x800u);
    EXPECT_EQ(multiplexer->Close(), S_OK);
  }
}

// The library sizes the room for the index in front of a fast-start file
// by the video's duration: the job's expected length, in every file of a
// split, and unknown (0) without one.
TEST_F(PaxMp4Multiplexer, TheVideoDurationIsTheJobsExpectedLengthIn90kHz) {
  const struct {
    INT expectedMs;
    std::uint64_t duration;
  } cases[] = {{0, 0}, {2500, 225000}, {86'400'000, 7'776'000'000}, {-40, 0}};
  for (const auto& c : cases) {
    library = {};
    const auto multiplexer = Make(1, c.expectedMs);
    ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
    ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
    // One record comes from Open and one from ResetForSplit, which adds the streams again for the
    // next file.
    ASSERT_EQ(library.videos.size(), 2u);
    for (const tagZemVideoStreamInfo& video : library.videos) EXPECT_EQ(video.Duration, c.duration) << c.expectedMs;
    EXPECT_EQ(multiplexer->Close(), S_OK);
  }
}

// Times arrive in 27 MHz ticks and leave in 90 kHz units: divided by 300, then moved on by 90000.
// The audio time of 3 s plus 299 ticks gives 81000299 / 300 = 270000 with the remainder cut off,
// and 360000 after the shift.
TEST_F(PaxMp4Multiplexer, UnitsGoOverWithPtsOneSecondLateAndLaterPairsAreDropped) {
  const auto multiplexer = Make();
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), Audio(6).Get()), S_OK);
  const BYTE data[4] = {1, 2, 3, 4};
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), S_OK);
  // S_FALSE marks a unit that is ignored without being an error. The sample count below shows that
  // none of these three reached the library.
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(1, 0, data, 4), S_FALSE);
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(1, 0, data, 4), S_FALSE);
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(2, 0, data, 4), S_FALSE);
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 27000000LL * 3 + 299, data, 4), S_OK);
  ASSERT_EQ(library.samples.size(), 2u);
  EXPECT_EQ(library.samples[0].Pts, 90000);
  EXPECT_EQ(library.samples[0].Dts, -1);
  EXPECT_EQ(library.samples[0].FrameType, 0u);
  EXPECT_EQ(library.samples[1].Pts, 4 * 90000);
  EXPECT_EQ(library.samples[1].FrameType, 8u);
  // The video has one unit at 0 s and the audio one at 3 s. A shared start would give 3 s, but a
  // stream with a single unit spans nothing.
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 0u) << "each stream counts from its own first unit";
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 27000000LL * 5, data, 4), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 5u);
  EXPECT_EQ(multiplexer->Close(), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 0u);
}

// The first file spans 0 to 8 s. After the split the unit at 10 s becomes the new start, so the
// one at 12 s makes the duration 2.
TEST_F(PaxMp4Multiplexer, EachFileOfASplitCountsItsDurationFromItsOwnFirstUnit) {
  const auto multiplexer = Make();
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
  const BYTE data[4] = {1, 2, 3, 4};
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), S_OK);
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 27000000LL * 8, data, 4), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 8u);
  ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 27000000LL * 10, data, 4), S_OK);
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 27000000LL * 12, data, 4), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 2u);
  EXPECT_EQ(multiplexer->Close(), S_OK);
}

// E_OUTOFMEMORY from a put stands for a full queue, so the push sleeps and tries again. At about
// one put per millisecond of the fake clock, a limit of 60 s makes just over 60000 puts; the upper
// bound leaves room for a few more at the ends.
TEST_F(PaxMp4Multiplexer, AQueueFullForAMinuteTimesOutWithoutAnErrorStatus) {
  const auto multiplexer = Make();
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
  library.putAnswer = E_OUTOFMEMORY;
  const BYTE data[4] = {};
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), TESK_E_TIMEOUT);
  EXPECT_GT(library.puts, 60000);
  EXPECT_LT(library.puts, 60010);
  // A timeout is not recorded as a failure. A recorded one would block the later push, as the next
  // test shows.
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
  library.putAnswer = S_OK;
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), S_OK) << "the next push tries again";
}

TEST_F(PaxMp4Multiplexer, FailuresBecomeTheEngineCodesAndStick) {
  const BYTE data[4] = {};
  const struct {
    HRESULT reported;
    HRESULT expected;
  } cases[] = {
      {ZEM_E_DISK_FULL, TESK_E_DISK_FULL}, {ZEM_E_WRITE_FAULT, TESK_E_WRITE_FILE}, {E_FAIL, TESK_E_MUXER_REFUSED}};
  for (const auto& c : cases) {
    library = {};
    const auto multiplexer = Make();
    ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
    // Through the status callback, as the writer thread reports it.
    CPaxMp4Multiplexer::ZemmuxCallback(multiplexer.Get(), MuxStatus_Error,
                                       static_cast<std::uint32_t>(c.reported) | (7ULL << 32));
    // The callback value carried the HRESULT in its low 32 bits, and the 7 above them must not
    // disturb the mapping. The cast to an unsigned type kept the negative code from spreading its
    // sign into the upper half.
    EXPECT_EQ(multiplexer->GetMuxErrorStatus(), c.expected);
    EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), c.expected);
    EXPECT_EQ(library.puts, 0) << "the library is not called after a failure";
    ASSERT_EQ(multiplexer->Close(), S_OK);
    // Through a put.
    library = {};
    ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
    EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK) << "Open clears the status";
    library.putAnswer = c.reported;
    // The put that fails hands back the library's own code, while the status holds the mapped one.
    EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), c.reported);
    EXPECT_EQ(multiplexer->GetMuxErrorStatus(), c.expected);
  }
}

// A second Close succeeds without closing the library's handle again. E_POINTER is what FakePut
// answers for a null handle, and it is mapped to the general refusal code, as E_FAIL is.
TEST_F(PaxMp4Multiplexer, APushAfterCloseIsAMuxerFailure) {
  const auto multiplexer = Make();
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  EXPECT_EQ(multiplexer->Close(), S_OK);
  EXPECT_EQ(library.closes, 1);
  const BYTE data[4] = {};
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, data, 4), E_POINTER);
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), TESK_E_MUXER_REFUSED);
}

// Open on an open multiplexer closes the running library file and writes to the same path again,
// so the result list keeps one entry instead of gaining a second.
TEST_F(PaxMp4Multiplexer, ASecondOpenFinishesTheLibrarysFileAndWritesItAnewListedOnce) {
  const auto multiplexer = Make();
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), nullptr), S_OK);
  EXPECT_EQ(library.closes, 1) << "the first library file was left open";
  EXPECT_EQ(multiplexer->GetResultOutputFileCount(), 1);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  EXPECT_EQ(library.closes, 2);
  EXPECT_EQ(multiplexer->GetResultOutputFileCount(), 1);
}

// The library made the file before a stream was refused or the start
// failed: the file goes with its handle at once, under no name.
TEST_F(PaxMp4Multiplexer, AFileRefusedAfterItWasMadeIsClosedAndRemovedAtOnce) {
  // FakeOpen succeeds in all three cases, so there is a handle to close and a file to remove. In
  // the codec case no library answer fails: the multiplexer itself refuses HEVC.
  const struct {
    const char* name;
    TeskCodecType codec;
    HRESULT addAudioAnswer, startAnswer, open;
  } cases[] = {
      {"video codec", TeskCodec_Hevc, S_OK, S_OK, TESK_E_INVALID_PARAMETER},
      {"audio stream", TeskCodec_H264, E_FAIL, S_OK, TESK_E_INVALID_PARAMETER},
      {"start", TeskCodec_H264, S_OK, E_FAIL, TESK_E_MUXER_START},
  };
  const BYTE data[4] = {};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    library = {};
    library.addAudioAnswer = c.addAudioAnswer;
    library.startAnswer = c.startAnswer;
    const auto multiplexer = Make();
    EXPECT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3)), c.codec).Get(), Audio(2).Get()), c.open);
    EXPECT_EQ(library.closes, 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_TRUE(FAILED(multiplexer->SetVideoEsBuffer(0, 0, data, 4)));
    EXPECT_TRUE(library.samples.empty()) << "no unit reaches the refused file";
    EXPECT_EQ(multiplexer->Close(), S_OK);
    // Close after a failed Open must not close the handle a second time.
    EXPECT_EQ(library.closes, 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  }
}

TEST_F(PaxMp4Multiplexer, OnlyMpeg2VideoAndH264AreTakenAndSettingsAreNeeded) {
  const auto format = VideoFormat(64, 48, RovaMakePair(4, 3));
  EXPECT_EQ(Make()->Open(Video(format, TeskCodec_Hevc).Get(), nullptr), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(Make()->Open(Video(format, TeskCodec_Mpeg2Video).Get(), nullptr), S_OK);
  // The log is not cleared in this test, so back() picks the record of the latest Open.
  EXPECT_EQ(library.videos.back().VideoType, 18u);
  // Init accepts missing settings, so the refusal shows up at Open.
  ComPtr<CPaxMp4Multiplexer> bare(new CPaxMp4Multiplexer(nullptr, &kFakeApi, clock));
  ASSERT_EQ(bare->Init(platform::WideFromPath(folder.File("bare.mp4")).c_str(), 1, nullptr), S_OK);
  EXPECT_EQ(bare->Open(nullptr, nullptr), TESK_E_INVALID_PARAMETER);
  ComPtr<ITeskMultiplexer> none;
  EXPECT_EQ(CPaxMp4Multiplexer::CreateInstance(none.ReleaseAndGetAddressOf(), nullptr, L"", 1, nullptr),
            TESK_E_INVALID_PARAMETER);
  EXPECT_FALSE(none);
}

// Two pushers, a reporting thread and the querying main thread share one multiplexer. Video units
// are 1080000 ticks (40 ms) apart and audio units 576000 (about 21.3 ms), so the last video unit
// at 79.96 s sets the final duration while audio ends near 42.6 s.
TEST_F(PaxMp4Multiplexer, PushesOnTwoThreadsRaceQueriesAndTheWritersReports) {
  const auto multiplexer = Make();
  ASSERT_EQ(multiplexer->Open(Video(VideoFormat(64, 48, RovaMakePair(4, 3))).Get(), Audio(2).Get()), S_OK);
  constexpr int kUnits = 2000;
  std::atomic<bool> pushing{true};
  const BYTE data[4] = {};
  std::thread video([&] {
    for (int i = 0; i < kUnits; ++i) EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, i * 1080000LL, data, 4), S_OK);
  });
  std::thread audio([&] {
    for (int i = 0; i < kUnits; ++i) EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, i * 576000LL, data, 4), S_OK);
  });
  std::thread writer([&] {
    while (pushing) CPaxMp4Multiplexer::ZemmuxCallback(multiplexer.Get(), MuxStatus_ClosingProgress, (1ULL << 32) | 2);
  });
  UINT seconds = 0;
  // The exit on the put count ends the loop even if the duration stays below 79; the check after
  // the joins then reports it. puts is a plain int written by the pushers, so it is read under
  // their lock.
  while (seconds < 79) {
    seconds = std::max(seconds, multiplexer->GetCurrentOutputDurationSec());
    EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
    multiplexer->GetCurrentOutputFileSize();
    const std::lock_guard guard(g_putLock);
    if (library.puts == 2 * kUnits) break;
  }
  video.join();
  audio.join();
  // The writer loops until this is cleared, so its join has to come afterwards.
  pushing = false;
  writer.join();
  EXPECT_EQ(library.samples.size(), 2u * kUnits);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 79u) << "(1999 * 1080000) / 27000000";
}

// The folder is empty, so the first load fails with the code passed in as the last argument. The
// same module and table then serve a load that succeeds, which shows that a failed attempt leaves
// them usable. This second half needs a loadable library at the ModulePath location.
TEST(ZemMuxerBinding, AMissingLibraryIsLoggedAndNotFound) {
  const auto logger = RecordingTeskLogger::Create();
  TemporaryFolder folder;
  platform::Module module;
  ZemMuxerApi api;
  EXPECT_EQ(LoadZemMuxer(logger.Get(), folder.File("ZemMuxer.so"), module, api, TESK_E_LIBRARY_NOT_FOUND),
            TESK_E_LIBRARY_NOT_FOUND);
  EXPECT_FALSE(api.open);
  EXPECT_FALSE(logger->Lines().empty());
  ASSERT_EQ(LoadZemMuxer(logger.Get(), platform::ModulePath(L"ZemMuxer.so"), module, api, TESK_E_LIBRARY_NOT_FOUND),
            S_OK);
  EXPECT_TRUE(api.open && api.close && api.putAudio);
}

}  // namespace
