/*
 * Runs one playback engine under load from several threads and checks that no tuple is lost and no
 * refused picture is drawn. A producer thread fills and commits tagged frames while four threads
 * pause, reset and change volume and mute; afterwards the engine is stopped and started repeatedly
 * with the producer still running. The tags refused at commit are compared with those the preview
 * drew, and a last count shows whether the pool is whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "PlaybackEngineFixture.h"

namespace {

using platform::ComPtr;

// A producer of synthetic frames: every fill gets a new tag; the tags whose
// commit came after a flush are kept apart.
class Producer {
 public:
  explicit Producer(IRovaPlaybackEngine* engine) : engine_(engine), thread_([this] { Run(); }) {}
  ~Producer() {
    stop_ = true;
    thread_.join();
  }
  std::set<UINT64> Refused() {
    std::lock_guard hold(lock_);
    return refused_;
  }
  UINT64 Committed() const { return committed_; }

 private:
  void Run() {
    UINT64 tag = 0;
    while (!stop_) {
      ComPtr<IRovaVideoFrameTuple> tuple;
      ComPtr<IRovaAudioFrame> audio;
      // The last argument, 1, asks for an answer without waiting, so this loop sees stop_ soon and
      // the destructor's join ends.
      if (engine_->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1) != S_OK) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      tuple->SetTag(++tag);
      EXPECT_EQ(audio->SetSampleCount(kFrameSamples), S_OK);
      std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));
      // S_FALSE here means a reset or stop flushed the queues between the fill and this commit.
      if (engine_->Commit() == S_OK) {
        ++committed_;
      } else {
        std::lock_guard hold(lock_);
        refused_.insert(tag);
      }
    }
  }

  IRovaPlaybackEngine* const engine_;
  std::atomic<bool> stop_{false};
  std::atomic<UINT64> committed_{0};
  std::mutex lock_;
  std::set<UINT64> refused_;
  // Declared last because members are built in this order: Run uses all the others as soon as the
  // thread starts.
  std::thread thread_;
};

TEST(PlaybackEngineStressTest, ControlCallsFromFourThreadsWhilePlayingThenStopAndStartLeaveEveryTupleSound) {
  ComPtr<PullingPreview> preview(new PullingPreview);
  const ComPtr<IRovaVideoInfo> format = VideoFormat(30, 1);
  const std::vector<RovaPreviewTrackParam> tracks{{format.Get(), nullptr}};
  ComPtr<IRovaPlaybackEngine> engine;
  ASSERT_EQ(CreatePlaybackEngine(engine.ReleaseAndGetAddressOf(), preview.Get(), tracks, nullptr,
                                 [](IAudioPlayer** out, INT capacity, INT channels, INT rate, INT bits, IRovaLogger*) {
                                   return CDummyAudioPlayer::Create(out, capacity, channels, rate, bits);
                                 }),
            S_OK);
  ComPtr<IRovaPlayerAudioControl> audio;
  ASSERT_EQ(engine->QueryInterface(IID_IRovaPlayerAudioControl, audio.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_EQ(engine->Play(0), S_OK);
  {
    // Lives only in this block, so its thread is joined before the tuples are counted below.
    Producer producer(engine.Get());
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    callers.emplace_back([&] {
      while (!stop) {
        INT dropped = 0;
        INT64 frame = 0;
        // With too little queued, Pause answers S_FALSE, which is no failure.
        EXPECT_TRUE(SUCCEEDED(engine->Pause(1, &dropped, &frame)));
        (void)engine->WaitForAudio(20);  // a trim may well outlast so short a wait
        EXPECT_EQ(engine->Play(0), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
    });
    callers.emplace_back([&] {
      while (!stop) {
        EXPECT_EQ(engine->Reset(), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    });
    callers.emplace_back([&] {
      // Stays within 0 to 100: after 98 comes 105 % 101 = 4.
      for (INT volume = 0; !stop; volume = (volume + 7) % 101) EXPECT_EQ(audio->SetVolume(volume), S_OK);
    });
    callers.emplace_back([&] {
      for (INT mute = 0; !stop; mute ^= 1) {
        EXPECT_EQ(audio->SetMute(mute), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(10));
    stop = true;
    // The callers use locals by reference, and destroying a joinable std::thread would terminate
    // the process.
    for (auto& caller : callers) caller.join();
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(engine->Stop(), S_OK);
      ASSERT_EQ(engine->Start(), S_OK);
    }
    EXPECT_GT(producer.Committed(), 0u);
    // A tuple whose commit came after a flush went back to the pool unseen.
    const std::set<UINT64> refused = producer.Refused();
    for (const UINT64 tag : preview->Drawn()) EXPECT_EQ(refused.count(tag), 0u) << tag;
  }
  // Every tuple is back: the producer gets all of them once more.
  ASSERT_EQ(engine->Reset(), S_OK);
  ASSERT_EQ(engine->Stop(), S_OK);
  ASSERT_EQ(engine->Start(), S_OK);
  int taken = 0;
  for (;; ++taken) {
    ComPtr<IRovaVideoFrameTuple> tuple;
    ComPtr<IRovaAudioFrame> frame;
    if (engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), frame.ReleaseAndGetAddressOf(), 1) != S_OK) break;
    // Committed rather than discarded: a discarded tuple would go back to the pool and the loop
    // might never end.
    EXPECT_EQ(engine->Commit(), S_OK);
  }
  // The depth when no larger one is asked for; a smaller count means a tuple never came back.
  EXPECT_EQ(taken, 64);
  // With nothing drawn, the check of refused tags would have passed without comparing anything.
  EXPECT_FALSE(preview->Drawn().empty());
}

}  // namespace
