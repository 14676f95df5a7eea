/*
 * Drives an operator through whole runs and checks what arrives at the far end. A Job wires the
 * parts together and queues frames and PCM blocks; the operator's encode thread takes them from
 * the source stream, stamps them and hands them to the encoders, which push units into the
 * recording multiplexer. Tests that compare the order of units queue their input before
 * StartEncode, so the result does not hang on thread timing. What was recorded is read after
 * StopEncode or AbortEncode has returned. Times count 27,000,000 ticks a second, so a frame at 25
 * fps lasts 1,080,000.
 */
#include "TeskEncEngine/operator/CEncOperator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EncodeTestMedia.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "TeskEncodeResult.h"
#include "operator/FakeVideoEncoder.h"
#include "support/RecordingMultiplexer.h"
#include "support/RecordingTeskLogger.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;
using Kind = RecordingMultiplexer::Kind;

// 19,200 bytes, which the audio times below show as steps of 2,700,000 ticks.
constexpr INT kBlockBytes = 4800 * 4;  // 100 ms of 48 kHz 16-bit stereo

// Time read by the operator: each reading moves it on by step.
class SteppingClock final : public PollingClock {
 public:
  explicit SteppingClock(ULONGLONG step) : step_(step) {}
  // Adds before it returns: with a step of 6000 the first reading is 6000 and the second 12000.
  ULONGLONG NowMs() override { return now_ += step_; }
  // Returns at once, so a wait between polls costs the test no real time and does not move the
  // clock.
  void SleepMs(DWORD) override {}

 private:
  const ULONGLONG step_;
  std::atomic<ULONGLONG> now_{0};
};

// The free space statvfs reports to the operator in these tests.
std::atomic<std::uint64_t> g_freeBytes{1ULL << 40};
// Ignores the path. With a fragment size of 1 the count of available blocks is the count of free
// bytes, so a test can set a limit to the byte.
int FakeStatVfs(const char*, struct statvfs* result) {
  *result = {};
  result->f_frsize = 1;
  result->f_bavail = g_freeBytes.load();
  return 0;
}

// Every byte of the picture is value, so the first byte, which the fake back end keeps, tells
// which frame reached it.
ComPtr<IRovaVideoFrame> FrameOf(IRovaVideoInfo* format, BYTE value) {
  return FilledPicture(format, [value](INT) { return value; });
}

// One job: a source stream, the fake video back end, the PCM encoder and
// a recording multiplexer, opened as a composite encoder opens them.
struct Job {
  // The checks here are EXPECTs because a gtest ASSERT returns from the function and cannot stand
  // in a constructor. A failed step is therefore reported while the later steps still run.
  Job(UINT rateNumerator, UINT rateDenominator, bool withVideo, bool withAudio,
      RecordingMultiplexer::Faces faces = RecordingMultiplexer::Faces(),
      EncOperatorEnvironment environment = EncOperatorEnvironment()) {
    video = FakeVideoEncoder::Create(rateNumerator, rateDenominator);
    EXPECT_EQ(video->GetVideoInfo(videoFormat.ReleaseAndGetAddressOf()), S_OK);
    audioFormat = PcmFormat(2);
    EXPECT_EQ(CPcmEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, audioFormat.Get()), S_OK);
    EXPECT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
    // The stream is prepared with both formats even when the job has one encoder. A refusal of the
    // other input thus comes from the operator's missing encoder, not from a stream without that
    // format.
    EXPECT_EQ(stream->PrepareStream(logger.Get(), videoFormat.Get(), audioFormat.Get()), S_OK);
    multiplexer = RecordingMultiplexer::Create(faces);
    ITeskVideoEncoder* const v = withVideo ? video.Get() : nullptr;
    ITeskAudioEncoder* const a = withAudio ? audio.Get() : nullptr;
    // The multiplexer is opened with the same encoders the operator gets, null for an input left
    // out, and before any encoder is given it to push into.
    EXPECT_EQ(multiplexer->Open(v, a), S_OK);
    if (v) {
      EXPECT_EQ(v->SetMultiplexer(multiplexer.Get()), S_OK);
    }
    if (a) {
      EXPECT_EQ(a->SetMultiplexer(multiplexer.Get()), S_OK);
    }
    EXPECT_EQ(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), logger.Get(), stream.Get(), v, a, multiplexer.Get(),
                                std::move(environment)),
              S_OK);
  }

  // Frame i carries the byte first + i, cut to 8 bits, so 255 is followed by 0. An ASSERT that
  // fails in here ends only this helper, not the test that called it.
  void PushFrames(int count, BYTE first = 0) {
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(encoder->SetVideoFrame(FrameOf(videoFormat.Get(), static_cast<BYTE>(first + i)).Get(), 0), S_OK);
  }
  void PushAudio(int blocks) {
    const std::vector<BYTE> block(kBlockBytes, 3);
    for (int i = 0; i < blocks; ++i) ASSERT_EQ(encoder->SetAudioBuffer(block.data(), kBlockBytes, 0), S_OK);
  }
  // "V" and "A" in the order units reached the multiplexer.
  std::string Order() const {
    std::string order;
    for (const auto& unit : multiplexer->Units()) order += unit.kind == Kind::Video ? 'V' : 'A';
    return order;
  }
  // The times of one kind in the order they were pushed; they are not sorted, so a unit out of
  // order shows in the comparison.
  std::vector<INT64> Times(Kind kind) const {
    std::vector<INT64> times;
    for (const auto& unit : multiplexer->Units())
      if (unit.kind == kind) times.push_back(unit.time);
    return times;
  }

  // Members are released in reverse order: the operator's reference goes first, before those to
  // the multiplexer, the stream and the encoders it was created over.
  ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  ComPtr<FakeVideoEncoder> video;
  ComPtr<IRovaVideoInfo> videoFormat;
  ComPtr<IRovaAudioInfo> audioFormat;
  ComPtr<ITeskAudioEncoder> audio;
  ComPtr<ITeskSourceStream> stream;
  ComPtr<RecordingMultiplexer> multiplexer;
  ComPtr<ITeskEncOpeartor> encoder;
};

// The order follows from the times. Frame 0 goes at 0, then block 0 brings the audio to 2,700,000;
// frames at 1,080,000 and 2,160,000 fit, the one at 3,240,000 needs block 1. That brings the audio
// to 5,400,000, and the frame at exactly 5,400,000 still goes before block 2.
TEST(EncOperator, FramesAndAudioAreStampedAndInterleavedOnOneClock) {
  Job job(25, 1, true, true);
  job.PushFrames(6);
  job.PushAudio(3);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  EXPECT_EQ(job.encoder->StopEncode(), S_OK);
  // A frame whenever its time is not later than the audio delivered.
  EXPECT_EQ(job.Order(), "VAVVAVVVA");
  EXPECT_EQ(job.Times(Kind::Video), (std::vector<INT64>{0, 1080000, 2160000, 3240000, 4320000, 5400000}));
  EXPECT_EQ(job.Times(Kind::Audio), (std::vector<INT64>{0, 2700000, 5400000}));
  EXPECT_EQ(job.video->bytes, (std::vector<BYTE>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(job.video->flushes, 1);
  EXPECT_EQ(job.multiplexer->Calls(), (std::vector<std::string>{"Open", "Close"}));
}

TEST(EncOperator, AudioBeyondTheLastFrameIsLeftAndVideoBeyondTheAudioIsEncoded) {
  {
    Job job(30000, 1001, true, true);
    job.PushFrames(5);  // ends at 5 x 900,900 ticks
    job.PushAudio(12);  // 1.2 s
    ASSERT_EQ(job.encoder->StartEncode(), S_OK);
    EXPECT_EQ(job.encoder->StopEncode(), S_OK);
    // 27,000,000 x 1001 / 30000 = 900,900 ticks, with no rounding.
    EXPECT_EQ(job.Times(Kind::Video)[1], 900900);
    // The second block reaches past the last frame's end; no third is taken.
    EXPECT_EQ(job.Times(Kind::Audio), (std::vector<INT64>{0, 2700000}));
    EXPECT_EQ(job.Order(), "VAVVAVV");
  }
  {
    // The reverse case: ten frames last 400 ms but the audio ends at 100 ms. Running out of audio
    // must not hold back the frames that are left.
    Job job(25, 1, true, true);
    job.PushFrames(10);
    job.PushAudio(1);
    ASSERT_EQ(job.encoder->StartEncode(), S_OK);
    EXPECT_EQ(job.encoder->StopEncode(), S_OK);
    EXPECT_EQ(job.Times(Kind::Video).size(), 10u);
  }
}

TEST(EncOperator, RunsWithOneInputRefuseTheOther) {
  Job videoOnly(25, 1, true, false);
  const std::vector<BYTE> block(kBlockBytes);
  // S_FALSE is a success code, so a caller that tests only with FAILED does not notice that its
  // audio was not taken.
  EXPECT_EQ(videoOnly.encoder->SetAudioBuffer(block.data(), kBlockBytes, 0), S_FALSE);
  videoOnly.PushFrames(3);
  ASSERT_EQ(videoOnly.encoder->StartEncode(), S_OK);
  EXPECT_EQ(videoOnly.encoder->StopEncode(), S_OK);
  EXPECT_EQ(videoOnly.Order(), "VVV");

  Job audioOnly(25, 1, false, true);
  EXPECT_EQ(audioOnly.encoder->SetVideoFrame(FrameOf(audioOnly.videoFormat.Get(), 1).Get(), 0), S_FALSE);
  // The refused frame must not stay in the stream either, where no encoder would ever take it out.
  EXPECT_EQ(audioOnly.stream->GetQueuedFrameCount(), 0u);
  audioOnly.PushAudio(2);
  ASSERT_EQ(audioOnly.encoder->StartEncode(), S_OK);
  EXPECT_EQ(audioOnly.encoder->StopEncode(), S_OK);
  EXPECT_EQ(audioOnly.Times(Kind::Audio), (std::vector<INT64>{0, 2700000}));
  // After the run the operator holds no stream any more.
  EXPECT_EQ(audioOnly.encoder->SetAudioBuffer(block.data(), kBlockBytes, 0), E_FAIL);
}

TEST(EncOperator, AnAbortLeavesQueuedFramesAndTellsTheMultiplexer) {
  Job job(25, 1, true, false, {.closeWithProgress = true});
  // Frame 0 waits inside the back end until the abort has been given.
  std::atomic<bool> inFrame{false};
  // Runs on the encode thread. It probes the stream until that answers E_ABORT, which proves the
  // abort has arrived before frame 0 may finish. Without this wait the thread could encode further
  // frames first and the expected order would depend on luck.
  job.video->beforeFrame = [&job, &inFrame](int index) {
    if (index != 0) return;
    inFrame = true;
    const BYTE probe[] = {0, 0};
    while (job.stream->SetAudioBuffer(probe, 2, TESK_SOURCE_NO_WAIT) != E_ABORT)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  job.PushFrames(8);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  while (!inFrame) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto aborter = platform::QueryAs<ITeskEncOpeartor4>(job.encoder.Get());
  EXPECT_EQ(aborter->AbortEncode(), S_OK);
  // The frame already inside the back end is finished and delivered; the seven behind it are not
  // encoded.
  EXPECT_EQ(job.Order(), "V");
  // Abandon stands in place of a close, though this multiplexer also offers the close with
  // progress.
  EXPECT_EQ(job.multiplexer->Calls(), (std::vector<std::string>{"Open", "Abandon"}));
  EXPECT_TRUE(job.logger->Texts(RecordingTeskLogger::Level::Info).size() >= 2u);
}

TEST(EncOperator, ASplitFinishesTheFileAndStartsTheNextAtTimeZero) {
  Job job(25, 1, true, false);
  job.PushFrames(3);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  // The three queued frames belong to the first file, so they are encoded before it is closed. The
  // run goes on without another StartEncode.
  EXPECT_EQ(job.encoder->ResetForSplit(), S_OK);
  job.PushFrames(2, 10);
  EXPECT_EQ(job.encoder->StopEncode(), S_OK);
  // Two frames follow the split and their times start again at 0, while the back end is reopened
  // once and not created anew.
  EXPECT_EQ(job.video->times, (std::vector<INT64>{0, 1080000, 2160000, 0, 1080000}));
  EXPECT_EQ(job.video->reopens, 1);
  EXPECT_EQ(job.multiplexer->Calls(), (std::vector<std::string>{"Open", "Close", "ResetForSplit", "Close"}));
  EXPECT_EQ(job.encoder->GetResultOutputFileCount(), 2);
}

TEST(EncOperator, AFailureMidRunIsReturnedAndTheFileAbandoned) {
  Job job(25, 1, true, false);
  // The fake records frame 1, then answers E_UNEXPECTED without pushing a unit. StartEncode has
  // already returned S_OK by then, so StopEncode is where the caller learns of the failure.
  job.video->failAtFrame = 1;
  job.PushFrames(4);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  EXPECT_EQ(job.encoder->StopEncode(), E_UNEXPECTED);
  EXPECT_EQ(job.video->flushes, 0);  // nothing more is asked of the encoders
  EXPECT_EQ(job.multiplexer->Calls(), (std::vector<std::string>{"Open", "Abandon"}));
  EXPECT_EQ(job.logger->Texts(RecordingTeskLogger::Level::Error),
            std::vector<std::wstring>{L"m_pVideoEncoder->SetVideoFrame() failed (8000ffff)"});
}

TEST(EncOperator, LessThanOneGibibyteFreeEndsTheRunAsADiskFull) {
  // The limit is tested to the byte: 1,073,741,824 free bytes pass and 1,073,741,823 end the run.
  const struct {
    std::uint64_t free;
    HRESULT expected;
  } cases[] = {{1ULL << 30, S_OK}, {(1ULL << 30) - 1, TESK_E_DISK_FULL}};
  for (const auto& c : cases) {
    g_freeBytes = c.free;
    // Every reading moves the clock 6 s on: the second frame is past 10 s.
    Job job(25, 1, true, false, RecordingMultiplexer::Faces(),
            EncOperatorEnvironment{std::make_shared<SteppingClock>(6000), VolumeProbe(&::statfs, &FakeStatVfs)});
    job.PushFrames(4);
    ASSERT_EQ(job.encoder->StartEncode(), S_OK);
    EXPECT_EQ(job.encoder->StopEncode(), c.expected) << c.free;
    const auto errors = job.logger->Texts(RecordingTeskLogger::Level::Error);
    EXPECT_EQ(errors.size(), c.expected == S_OK ? 0u : 1u);
    if (!errors.empty()) {
      // rfind with position 0 can match only at the start, so this checks the prefix and leaves
      // the rest of the message open.
      EXPECT_EQ(errors[0].rfind(L"Not enough free disk space. - ", 0), 0u);
    }
  }
  // The variable outlives the test, so the 1 TiB it started with is put back.
  g_freeBytes = 1ULL << 40;
}

TEST(EncOperator, AStopOrAbortReleasesAProducerWaitingWithoutATimeLimit) {
  for (const bool abort : {false, true}) {
    Job job(25, 1, true, false);
    job.PushFrames(16);  // the pool is full and no run takes frames
    auto producer = std::async(std::launch::async, [&job] {
      return job.encoder->SetVideoFrame(FrameOf(job.videoFormat.Get(), 99).Get(), TESK_SOURCE_NO_TIMEOUT);
    });
    // Gives the producer time to reach its wait, so that the call below has to wake it and not
    // merely turn away a later push.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (abort) {
      EXPECT_EQ(platform::QueryAs<ITeskEncOpeartor4>(job.encoder.Get())->AbortEncode(), S_OK);
    } else {
      EXPECT_EQ(job.encoder->StopEncode(), S_OK);
    }
    if (producer.wait_for(kWaitCap) != std::future_status::ready) {
      ADD_FAILURE() << "the waiting producer was not released, abort " << abort;
      // The future of std::async waits for its thread when destroyed. Leaving the test normally
      // would hang on the stuck producer, so the process ends here instead.
      std::_Exit(1);
    }
    EXPECT_EQ(producer.get(), E_ABORT);
  }
}

// The first StopEncode ends the input of the stream the two operators share. The second operator
// must make it accept frames again, and byte 7 after 0 and 1 shows that it did.
TEST(EncOperator, TheNextOperatorOverTheSameStreamTakesFramesAgain) {
  Job job(25, 1, true, false);
  job.PushFrames(2);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  ASSERT_EQ(job.encoder->StopEncode(), S_OK);
  // The composite makes a new operator for its next job over its stream.
  ComPtr<ITeskEncOpeartor> next;
  ASSERT_EQ(CreateEncOperator(next.ReleaseAndGetAddressOf(), nullptr, job.stream.Get(), job.video.Get(), nullptr,
                              job.multiplexer.Get()),
            S_OK);
  ASSERT_EQ(next->StartEncode(), S_OK);
  EXPECT_EQ(next->SetVideoFrame(FrameOf(job.videoFormat.Get(), 7).Get(), 0), S_OK);
  EXPECT_EQ(next->StopEncode(), S_OK);
  EXPECT_EQ(job.video->bytes, (std::vector<BYTE>{0, 1, 7}));
}

TEST(EncOperator, TheSizeCountsQueuedFramesAtTheVideoBitrate) {
  Job job(25, 1, true, false);
  const auto estimator = platform::QueryAs<ITeskEncOpeartor3>(job.encoder.Get());
  // 25 frames at 25 fps are one second; 8,000,000 bits / 8 = 1,000,000 bytes.
  EXPECT_EQ(estimator->EstimateOutputBytes(25), 1000000);  // one second at 8 Mbit/s
  job.PushFrames(5);
  // No run has started, so the size comes from the queue alone: 5 / 25 s x 1,000,000 bytes =
  // 200,000.
  EXPECT_EQ(job.encoder->GetCurrentOutputFileSize(), 200000);
}

TEST(EncOperator, AStopWithProgressReportsTheDrainAndTheFinishing) {
  Job job(25, 1, true, false, {.closeWithProgress = true});
  // Sixteen frames of at least 3 ms make the drain last 48 ms or more, long enough for progress to
  // be reported while frames are still queued.
  job.video->beforeFrame = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  job.PushFrames(16);
  struct Seen {
    std::mutex lock;
    std::vector<INT> tenths;
  } seen;
  // Captures nothing, so it converts to a plain function pointer; the record it writes to comes in
  // through context. The lock lets the callback run on any thread.
  const auto progress = [](INT kind, INT tenths, INT, void* context) -> INT {
    auto* into = static_cast<Seen*>(context);
    EXPECT_EQ(kind, 1);
    std::lock_guard held(into->lock);
    into->tenths.push_back(tenths);
    return 0;
  };
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  const auto stopper = platform::QueryAs<ITeskEncOpeartor5>(job.encoder.Get());
  EXPECT_EQ(stopper->StopEncodeWithProgress(progress, &seen), S_OK);
  EXPECT_EQ(job.Order(), std::string(16, 'V'));
  ASSERT_GE(seen.tenths.size(), 3u);  // some of the drain, then the finishing
  // The last value belongs to the close and is checked on its own. Those before it must never
  // fall, and one above 0 shows that the drain was really measured.
  EXPECT_TRUE(std::is_sorted(seen.tenths.begin(), seen.tenths.end() - 1));
  EXPECT_GT(*std::max_element(seen.tenths.begin(), seen.tenths.end() - 1), 0);
  EXPECT_EQ(seen.tenths.back(), 1000);  // the multiplexer's close
  EXPECT_EQ(job.multiplexer->Calls(), (std::vector<std::string>{"Open", "CloseWithProgress(0)"}));
}

// Ends a run while the feeding thread pushes without a time limit, a
// thousand times, alternating stop and abort: the push always returns, and
// nothing reaches the multiplexer after the run's end.
TEST(EncOperator, StopAndAbortRacingAPushNeverHangOrDeliverLate) {
  for (int round = 0; round < 1000; ++round) {
    Job job(25, 1, true, false);
    ASSERT_EQ(job.encoder->StartEncode(), S_OK);
    const ComPtr<IRovaVideoFrame> frame = FrameOf(job.videoFormat.Get(), 1);
    // Declared after job and frame, so the future is destroyed first and the thread has ended
    // before what it refers to goes away.
    auto producer = std::async(std::launch::async, [&job, &frame] {
      HRESULT hr = S_OK;
      while (hr == S_OK) hr = job.encoder->SetVideoFrame(frame.Get(), TESK_SOURCE_NO_TIMEOUT);
      return hr;
    });
    const HRESULT ended =
        round % 2 ? platform::QueryAs<ITeskEncOpeartor4>(job.encoder.Get())->AbortEncode() : job.encoder->StopEncode();
    EXPECT_EQ(ended, S_OK) << round;
    // Counted as soon as the run has ended and compared again once the producer is done; a unit
    // pushed in between would make the two differ.
    const std::size_t delivered = job.multiplexer->Units().size();
    if (producer.wait_for(kWaitCap) != std::future_status::ready) {
      ADD_FAILURE() << "a push outlived the run, round " << round;
      std::_Exit(1);
    }
    // The loop also stops on S_FALSE, but FAILED does not accept that: the push must end with an
    // error.
    EXPECT_TRUE(FAILED(producer.get())) << round;
    EXPECT_EQ(job.multiplexer->Units().size(), delivered) << round;
  }
}

// Splits while the encode thread is busy with queued frames, a thousand
// times: every frame pushed is encoded in exactly one of the files.
TEST(EncOperator, SplitsRacingTheEncodeThreadLoseNoFrame) {
  Job job(25, 1, true, false);
  ASSERT_EQ(job.encoder->StartEncode(), S_OK);
  for (int round = 0; round < 1000; ++round) {
    job.PushFrames(3, static_cast<BYTE>(round));
    // Each split has to take in the three frames just pushed, however many the encode thread has
    // already finished. A frame carried into the next file would get the time 0 there and shift
    // the pattern checked below.
    ASSERT_EQ(job.encoder->ResetForSplit(), S_OK) << round;
  }
  EXPECT_EQ(job.encoder->StopEncode(), S_OK);
  EXPECT_EQ(job.video->times.size(), 3000u);
  // A thousand splits close a thousand files; the last one, opened by the final split, gets no
  // frame but still counts.
  EXPECT_EQ(job.encoder->GetResultOutputFileCount(), 1001);
  // Each file holds the times 0, 1,080,000 and 2,160,000, so frame 3001 of the count, had there
  // been one, would be at 0 again.
  for (std::size_t i = 0; i < job.video->times.size(); ++i)
    ASSERT_EQ(job.video->times[i], static_cast<INT64>(i % 3) * 1080000) << i;
}

}  // namespace
