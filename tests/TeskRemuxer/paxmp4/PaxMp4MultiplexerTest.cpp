// The remux MP4 multiplexer over a stand-in table of the library's exports:
// what it declares, how it hands units over, waits out a full queue, stops,
// keeps the library's failures and splits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TeskRemuxer/paxmp4/CPaxMp4Multiplexer.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using Level = RecordingTeskLogger::Level;

// The stand-in library: one live muxer at a time, driven by the test thread.
struct StandIn {
  std::vector<std::wstring> opened;
  std::vector<tagZemVideoStreamInfo> videos;
  std::vector<tagZemAudioStreamInfo> audios;
  // Both time lists hold accepted units only. A put answered with a full queue or with a failing
  // putResult leaves them unchanged.
  std::vector<std::int64_t> videoPts;
  std::vector<std::int64_t> audioPts;
  std::atomic<int> fullAnswers{0};  // E_OUTOFMEMORY this many times; -1 for ever
  HRESULT putResult = S_OK;
  HRESULT addVideoResult = S_OK;
  HRESULT addAudioResult = S_OK;
  // Counts refused attempts too, so five full answers and one accepted put make 6.
  int puts = 0;
  int closes = 0;
  // Taken from the latest open. A test calls it directly to play a status report from the library.
  ZemStatusCallback callback = nullptr;
  void* context = nullptr;
};
// The export table holds plain functions, so they reach the test's StandIn through this pointer.
// The fixture sets it and clears it again.
StandIn* g_standIn = nullptr;
// Its address serves as a non-null handle, the same one for each open.
int g_handle = 0;

// Creates the file it is given, as the library does.
HRESULT FakeOpen(ZemMuxerHandle* handle, const tagZemSystemStreamInfo* info) {
  // The temporary stream creates an empty file and closes it at once. The tests rely on that: one
  // expects the file to exist after Close, another expects a size of 0.
  std::ofstream(platform::PathFromWide(info->pOutputPath));
  g_standIn->opened.push_back(info->pOutputPath);
  g_standIn->callback = info->pfnStatus;
  g_standIn->context = info->pStatusContext;
  *handle = &g_handle;
  return S_OK;
}
HRESULT FakeAddVideo(ZemMuxerHandle, int, const tagZemVideoStreamInfo* info) {
  g_standIn->videos.push_back(*info);
  return g_standIn->addVideoResult;
}
HRESULT FakeAddAudio(ZemMuxerHandle, int, const tagZemAudioStreamInfo* info) {
  g_standIn->audios.push_back(*info);
  return g_standIn->addAudioResult;
}
HRESULT FakeStart(ZemMuxerHandle) { return S_OK; }
HRESULT FakePut(std::vector<std::int64_t>& times, const tagZemMediaSample* sample) {
  ++g_standIn->puts;
  // A full queue is answered before putResult is looked at, so the two settings don't mix within
  // one put.
  const int full = g_standIn->fullAnswers;
  if (full != 0) {
    // A negative count is not counted down, so the queue stays full until a test stores another
    // value.
    if (full > 0) --g_standIn->fullAnswers;
    return E_OUTOFMEMORY;
  }
  if (SUCCEEDED(g_standIn->putResult)) times.push_back(sample->Pts);
  return g_standIn->putResult;
}
HRESULT FakePutVideo(ZemMuxerHandle, int, const tagZemMediaSample* sample) {
  return FakePut(g_standIn->videoPts, sample);
}
HRESULT FakePutAudio(ZemMuxerHandle, int, const tagZemMediaSample* sample) {
  return FakePut(g_standIn->audioPts, sample);
}
HRESULT FakeFlush(ZemMuxerHandle) { return S_OK; }
HRESULT FakeClose(ZemMuxerHandle) {
  ++g_standIn->closes;
  return S_OK;
}

HRESULT FakeSetShownUntil(ZemMuxerHandle, std::int64_t) { return S_OK; }

constexpr ZemMuxerApi kStandInApi{&FakeOpen,     &FakeAddVideo, &FakeAddAudio, &FakeStart,        &FakePutVideo,
                                  &FakePutAudio, &FakeFlush,    &FakeClose,    &FakeSetShownUntil};

// A sample record that lives until the end of the call it is passed to.
struct At {
  // The pointer from the conversion below is good until the end of the full expression, so an At
  // must not be used to keep a SAMPLE_INFO for a later call.
  explicit At(std::int64_t start) {
    sample.rtStart = start;
    sample.bTimeValid = 1;
  }
  operator const SAMPLE_INFO*() const { return &sample; }
  SAMPLE_INFO sample{};
};

class PaxMp4MultiplexerTest : public ::testing::Test {
 protected:
  PaxMp4MultiplexerTest() { g_standIn = &standIn; }
  ~PaxMp4MultiplexerTest() override {
    // Members are destroyed after this body, when g_standIn is already null, and FakeClose would
    // then write through a null pointer. Releasing mux first avoids that.
    mux = nullptr;  // closes through the stand-in
    g_standIn = nullptr;
  }

  // A failed ASSERT here leaves this helper but not the test that called it.
  void OpenWithStreams() {
    ASSERT_EQ(mux->Open(path.c_str(), 0, 0, &container), S_OK);
    RemuxVideoInfo video{};
    video.width = 1920;
    video.height = 1088;
    video.aspectX = 16;
    video.aspectY = 9;
    // In units of 100 ns: 1001/30000 s is 333666.67 of them, rounded to 333667. The first test
    // expects the exact fraction back, and a display height of 1080 for the 1088 given above.
    video.avgFrameDuration = 333667;
    ASSERT_EQ(mux->AddDemuxVideoInfo(10, &video), S_OK);
    RemuxAudioInfo audio{};
    audio.channels = 2;
    audio.samplesPerSec = 48000;
    // Bytes per second; 16000 * 8 gives the bit rate of 128000 that the library is told.
    audio.avgBytesPerSec = 16000;
    ASSERT_EQ(mux->AddDemuxAudioInfo(143, &audio), S_OK);
    ASSERT_EQ(mux->Start(), S_OK);
  }

  // The order of the members matters: path is built from folder, and mux is given pointers to stop
  // and logger, so it comes last and is destroyed first.
  StandIn standIn;
  TemporaryFolder folder;
  std::wstring path = platform::WideFromPath(folder.Path() / "clip.mp4");
  TeskMp4ContainerParam container{};
  platform::ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  platform::Event stop{platform::Event::ResetMode::Manual};
  platform::ComPtr<CPaxMp4Multiplexer> mux{new CPaxMp4Multiplexer(&stop, logger.Get(), &kStandInApi)};
};

TEST_F(PaxMp4MultiplexerTest, StreamsAreDeclaredAndUnitsHandedOverIn90kHz) {
  OpenWithStreams();
  ASSERT_EQ(standIn.videos.size(), 1u);
  EXPECT_EQ(standIn.videos[0].DisplayHeight, 1080u);
  EXPECT_EQ(standIn.videos[0].FrameRateNumerator, 30000u);
  EXPECT_EQ(standIn.videos[0].FrameRateDenominator, 1001u);
  ASSERT_EQ(standIn.audios.size(), 1u);
  EXPECT_EQ(standIn.audios[0].BitRate, 128000u);

  const BYTE data[4] = {0, 0, 1, 9};
  // Times come in at 27 MHz and go out divided by 300: 27000000 becomes 90000 and 300 becomes 1.
  // The unit with the negative time is answered with 1, a success code, and is not handed over.
  EXPECT_EQ(mux->SetVideoEsBuffer(At(27000000), data, 4, 0), S_OK);
  EXPECT_EQ(mux->SetAudioEsBuffer(At(300), data, 4), S_OK);
  EXPECT_EQ(mux->SetVideoEsBuffer(At(-1), data, 4, 0), 1);
  EXPECT_EQ(standIn.videoPts, std::vector<std::int64_t>{90000});
  EXPECT_EQ(standIn.audioPts, std::vector<std::int64_t>{1});

  RemuxVideoInfo hevc{};
  EXPECT_EQ(mux->AddDemuxVideoInfo(13, &hevc), E_FAIL);
  const wchar_t* name = nullptr;
  // One file is open, so index 0 is the whole valid range, and -1 and 1 lie just outside it.
  EXPECT_EQ(mux->GetResultOutputFilePath(-1, &name), E_INVALIDARG);
  EXPECT_EQ(mux->GetResultOutputFilePath(1, &name), E_INVALIDARG);
  EXPECT_EQ(mux->Close(), S_OK);
}

TEST_F(PaxMp4MultiplexerTest, AFullQueueIsRetriedUntilItTakesTheUnit) {
  OpenWithStreams();
  standIn.fullAnswers = 5;
  const BYTE data[1] = {};
  EXPECT_EQ(mux->SetVideoEsBuffer(At(0), data, 1, 0), S_OK);
  // Five refusals and the put that succeeds. The single time recorded shows that the retries don't
  // hand the unit over twice.
  EXPECT_EQ(standIn.puts, 6);
  EXPECT_EQ(standIn.videoPts.size(), 1u);
}

TEST_F(PaxMp4MultiplexerTest, StopDuringAFullQueueReturns) {
  OpenWithStreams();
  standIn.fullAnswers = -1;
  auto put = std::async(std::launch::async, [&] {
    const BYTE data[1] = {};
    return mux->SetAudioEsBuffer(At(0), data, 1);
  });
  // Gives the other thread time to reach the full queue, so that the stop most likely arrives
  // during the wait and not before the put.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  stop.Set();
  // The wait is bounded because the destructor of a future from std::async blocks until its thread
  // ends, which would hang the test if the put never returned.
  const auto waited = put.wait_for(kWaitCap);
  // A put still waiting is let through, so that a failure ends the test.
  standIn.fullAnswers = 0;
  ASSERT_EQ(waited, std::future_status::ready) << "Stop left the put waiting";
  EXPECT_EQ(put.get(), E_ABORT);
  EXPECT_TRUE(standIn.audioPts.empty());
}

TEST_F(PaxMp4MultiplexerTest, LibraryFailuresAreKeptAndStopLaterUnits) {
  OpenWithStreams();
  // Called on the test thread, as if the library reported the failure by itself. The multiplexer
  // keeps it as 0x80046999 and answers the next unit with that, without a put.
  standIn.callback(standIn.context, MuxStatus_Error, 0x80070070u);
  EXPECT_TRUE(logger->Contains(Level::Error, L"ZemmuxCallback - MuxStatus_Error. error : 80070070"));
  const BYTE data[1] = {};
  const int putsBefore = standIn.puts;
  EXPECT_EQ(mux->SetVideoEsBuffer(At(0), data, 1, 0), static_cast<HRESULT>(0x80046999));
  EXPECT_EQ(standIn.puts, putsBefore);

  // A put that fails on its own keeps the mapped code and answers the
  // library's result.
  standIn.putResult = static_cast<HRESULT>(0x80070027);
  // A fresh multiplexer is needed, since mux would answer with its kept failure before reaching
  // the put.
  auto other = platform::ComPtr<CPaxMp4Multiplexer>(new CPaxMp4Multiplexer(&stop, logger.Get(), &kStandInApi));
  ASSERT_EQ(other->Open(platform::WideFromPath(folder.Path() / "other.mp4").c_str(), 0, 0, &container), S_OK);
  EXPECT_EQ(other->SetVideoEsBuffer(At(0), data, 1, 0), static_cast<HRESULT>(0x80070027));
  EXPECT_EQ(other->SetVideoEsBuffer(At(1), data, 1, 0), static_cast<HRESULT>(0x80046103));
}

TEST_F(PaxMp4MultiplexerTest, SplitsOpenTheNextNumberedFileWithTheSameStreams) {
  OpenWithStreams();
  ASSERT_EQ(mux->ResetForSplit(), S_OK);
  ASSERT_EQ(mux->ResetForSplit(), S_OK);
  // Each split closes the current file and opens the next: two closed, three opened, and the
  // streams declared again for each.
  EXPECT_EQ(standIn.closes, 2);
  ASSERT_EQ(standIn.opened.size(), 3u);
  EXPECT_EQ(standIn.videos.size(), 3u);
  EXPECT_EQ(standIn.audios.size(), 3u);
  ASSERT_EQ(mux->GetResultOutputFileCount(), 3);
  const wchar_t* name = nullptr;
  // The first file keeps its plain name, so index 2 is the file numbered 0002.
  ASSERT_EQ(mux->GetResultOutputFilePath(2, &name), S_OK);
  EXPECT_EQ(std::wstring(name), platform::WideFromPath(folder.Path() / "clip-0002.mp4"));
  ASSERT_EQ(mux->GetCurrentOutputFilePath(&name), S_OK);
  EXPECT_EQ(std::wstring(name), platform::WideFromPath(folder.Path() / "clip-0002.mp4"));
  EXPECT_EQ(platform::PathFromWide(standIn.opened[2]).filename().string().rfind(".clip-0002.mp4.part-", 0), 0u)
      << "written beside its name until finished";
  EXPECT_EQ(mux->GetCurrentOutputFileSize(), 0);
}

// The run ends as failed after such a split: the file begun for the next
// part is not kept, whatever closes it.
TEST_F(PaxMp4MultiplexerTest, ASplitWhoseNextFileRefusesAStreamFailsAndKeepsThatFileNot) {
  const std::pair<const char*, HRESULT StandIn::*> cases[] = {{"video", &StandIn::addVideoResult},
                                                              {"audio", &StandIn::addAudioResult}};
  for (const auto& [name, refusal] : cases) {
    SCOPED_TRACE(name);
    // A name for each case keeps the directory scan below from meeting the other case's files. It
    // must be set before OpenWithStreams, which opens path.
    path = platform::WideFromPath(folder.Path() / (std::string(name) + ".mp4"));
    mux = platform::ComPtr<CPaxMp4Multiplexer>(new CPaxMp4Multiplexer(&stop, logger.Get(), &kStandInApi));
    OpenWithStreams();
    // Set only after the first file has its streams, so the refusal strikes when the split
    // declares them again.
    standIn.*refusal = E_FAIL;
    EXPECT_EQ(mux->ResetForSplit(), E_FAIL);
    standIn.*refusal = S_OK;
    EXPECT_EQ(mux->Close(), S_OK);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / (std::string(name) + ".mp4"))) << "the part before the split";
    // Searching within the names also catches a temporary one, such as .video-0001.mp4.part- with
    // its ending.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      EXPECT_EQ(entry.path().filename().string().find(std::string(name) + "-0001"), std::string::npos) << entry.path();
  }
}

}  // namespace
