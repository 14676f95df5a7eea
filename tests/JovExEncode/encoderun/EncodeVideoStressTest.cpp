// The video run against a stop at any moment, over an operator that takes
// its time with each frame (so the pool is full) and splits after every
// frame: the run always ends, with S_OK or E_ABORT, and hands the operator
// nothing once it has returned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "JovExEncode/encoderun/EncodeVideo.h"
#include "JovExEncode/encodesource/SourceFiles.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// The race detector slows a round's set-up down: its stops come later.
#ifdef __SANITIZE_THREAD__
constexpr int kRounds = 100;
constexpr int kLatestStopUs = 100000;
#else
constexpr int kRounds = 500;
constexpr int kLatestStopUs = 25000;
#endif

class SlowSplittingOperator final : public platform::ComObject<ITeskEncOpeartor, ITeskEncOpeartor2> {
 public:
  std::atomic<int> frames{0};
  std::atomic<int> framesSinceSplit{0};
  std::atomic<int> splits{0};
  std::atomic<bool> ended{false};
  std::atomic<int> afterEnd{0};

  HRESULT StartEncode() noexcept override { return S_OK; }
  HRESULT SetVideoFrame(IRovaVideoFrame*, INT) noexcept override {
    if (ended) ++afterEnd;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ++frames;
    ++framesSinceSplit;
    return S_OK;
  }
  HRESULT SetAudioBuffer(const BYTE*, UINT, INT) noexcept override { return S_OK; }
  HRESULT StopEncode() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    framesSinceSplit = 0;
    ++splits;
    return S_OK;
  }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT64 GetCurrentOutputFileSize() noexcept override { return 0; }
  INT64 GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_NOTIMPL; }
  // Each frame handed makes a second of output: a split is due after it.
  UINT GetCurrentOutputDurationSec() noexcept override { return static_cast<UINT>(framesSinceSplit.load()); }
};

TEST(EncodeVideoStress, AStopAtAnyMomentEndsTheRunAndNothingIsHandedOverAfterIt) {
  TemporaryFolder folder;
  const std::filesystem::path sound = folder.File("tone.wav");
  const ProgramResult made =
      RunProgram({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4",
                  "-ac", "2", "-c:a", "pcm_s16le", sound.string()});
  ASSERT_EQ(0, made.exitCode) << made.errors;

  // The sound file's reader serves black frames beside it: the source
  // stage places them, and the output takes their format.
  EncodeSourceList loaded{std::make_shared<_SOURCE_INFO>()};
  loaded[0]->path = platform::WideFromPath(sound);
  LoadedSourceFormats formats;
  ASSERT_EQ(S_OK, LoadSourceFiles(loaded, 0, nullptr, nullptr, &formats));
  const _SOURCE_INFO& placed = *loaded[0];
  ASSERT_TRUE(placed.hasVideo && placed.hasAudio);
  ComPtr<IRovaVideoInfo> format = formats.firstVideo;

  std::mt19937 random(20240119);
  std::uniform_int_distribution<int> delayUs(0, kLatestStopUs);
  int stopped = 0, split = 0;
  for (int round = 0; round < kRounds; ++round) {
    EncodeSourceList sources{std::make_shared<_SOURCE_INFO>()};
    _SOURCE_INFO& source = *sources[0];
    source.path = placed.path;
    source.in = placed.in;
    source.out = placed.out;
    source.inFrame = placed.inFrame;
    source.outFrame = placed.outFrame;
    source.hasVideo = source.hasAudio = true;
    auto encodeOperator = ComPtr(new SlowSplittingOperator);
    EncodeDestination destination;
    destination.video = format;
    ASSERT_EQ(S_OK,
              CreateRovaSystemMemoryVideoFrame(destination.frame.ReleaseAndGetAddressOf(), format.Get(), nullptr));
    ASSERT_EQ(S_OK, CreateRovaStretch(destination.scaler.ReleaseAndGetAddressOf(), nullptr));
    destination.encodeOperator = ComPtr<ITeskEncOpeartor>(encodeOperator.Get());
    destination.splitDurationSec = 1;
    CTeskLog log;
    platform::Event stop(platform::Event::ResetMode::Manual);
    EncodeRunContext run{log, nullptr, nullptr, sources, destination, 0, stop, [](UINT, WPARAM, LPARAM) {}, [] {}};

    HRESULT result = E_UNEXPECTED;
    std::thread encoder([&] {
      result = EncodeVideo(run);
      encodeOperator->ended = true;
    });
    if (round % 10 == 0) {
      // One round in ten stops only once a split was made, so that stops
      // after a split are raced however loaded the machine is.
      WaitFor([&] { return encodeOperator->splits != 0 || encodeOperator->ended; });
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    }
    stop.Set();
    encoder.join();
    // The queue thread has ended with the run: a late frame would show now.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(result == S_OK || result == E_ABORT) << std::hex << result << ", round " << round;
    ASSERT_EQ(0, encodeOperator->afterEnd.load()) << "round " << round;
    if (result == E_ABORT) ++stopped;
    if (encodeOperator->splits > 0) ++split;
  }
  RecordProperty("stopped", stopped);
  RecordProperty("split", split);
  EXPECT_GT(stopped, kRounds / 2);
  EXPECT_GE(split, kRounds / 10) << "many rounds are stopped once a split was made";
}

}  // namespace
