#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <set>

#include "PlaybackEngineFixture.h"
#include "RovaPlayer/audio/CXAudioPlayer.h"
#include "support/FakeSourceVoice.h"
#include "support/WaitFor.h"

namespace {

// How many tuples the producer can take before none is free.
int FillAll(PlaybackEngineTest& test) {
  int taken = 0;
  while (test.Produce(static_cast<UINT64>(taken))) ++taken;
  return taken;
}

TEST_F(PlaybackEngineTest, TheQueueDepthIsAtLeast64AndFixedOnceTheOutputExists) {
  struct Case {
    INT asked;
    int tuples;
  };
  for (const Case c : {Case{10, 64}, Case{100, 100}}) {
    Make({VideoFormat(30, 1)});
    ASSERT_EQ(engine->SetQueueDepth(c.asked), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(FillAll(*this), c.tuples);
    INT ready = 0;
    INT depth = 0;
    EXPECT_EQ(engine->GetQueueState(&ready, &depth), S_OK);
    EXPECT_EQ(ready, c.tuples);
    EXPECT_EQ(depth, c.tuples);
    EXPECT_EQ(engine->SetQueueDepth(200), E_INVALIDARG);
    EXPECT_EQ(engine->GetQueueState(nullptr, &depth), S_OK);
    EXPECT_EQ(depth, c.tuples);
  }
}

TEST_F(PlaybackEngineTest, StartFailsWithoutAVideoTrackOrWithARateOfNoFrames) {
  for (auto formats : {std::vector<platform::ComPtr<IRovaVideoInfo>>{nullptr},
                       std::vector<platform::ComPtr<IRovaVideoInfo>>{VideoFormat(0, 1)}}) {
    logger = RecordingLogger::Create();
    Make(formats);
    EXPECT_EQ(engine->Start(), E_FAIL);
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"no video track"));
    EXPECT_EQ(engine->Stop(), E_FAIL);
    EXPECT_EQ(preview->threadStarts, 0);
  }
}

TEST_F(PlaybackEngineTest, APictureWaitsUntilTheSoundBeforeItHasPlayed) {
  MakeStarted();
  for (UINT64 tag = 0; tag < 5; ++tag) ASSERT_TRUE(Produce(tag));
  EXPECT_EQ(Show(), 0);
  // Picture 1 waits for the sound of frame 0.
  EXPECT_EQ(Show(), -1);
  PlayFrames(1, 1);
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(Show(), -1);
  PlayFrames(2, 3);
  EXPECT_EQ(Show(), 2);
  EXPECT_EQ(Show(), 3);
  EXPECT_EQ(Show(), -1);
  INT64 frame = -1;
  EXPECT_EQ(engine->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 3);
}

// The preview takes a picture when its sound starts and draws it after; the
// frame on the screen is the one it reports drawn, and a pause while it
// draws keeps the picture it is about to show.
TEST_F(PlaybackEngineTest, APictureIsOnTheScreenOnceThePreviewHasDrawnIt) {
  MakeStarted();
  for (UINT64 tag = 5; tag < 10; ++tag) ASSERT_TRUE(Produce(tag));
  EXPECT_EQ(Show(), 5);
  PlayFrames(1, 1);
  platform::ComPtr<IRovaVideoFrameTuple> drawing;
  INT repeated = -1;
  ASSERT_EQ(source()->GetVideoFrame(drawing.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  ASSERT_EQ(drawing->GetTag(), 6u);
  INT64 frame = -1;
  EXPECT_EQ(engine->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 5) << "taken, not yet drawn";
  INT64 shown = 0;
  EXPECT_EQ(engine->GetShownCount(&shown), S_OK);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(source()->FrameShown(), S_OK);
  EXPECT_EQ(engine->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 6);
  EXPECT_EQ(engine->GetShownCount(&shown), S_OK);
  EXPECT_EQ(shown, 2);

  PlayFrames(1, 2);
  ASSERT_EQ(source()->GetVideoFrame(drawing.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  ASSERT_EQ(drawing->GetTag(), 7u);
  INT dropped = -1;
  EXPECT_EQ(engine->Pause(1, &dropped, &frame), S_OK);
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(frame, 7);
  EXPECT_EQ(source()->FrameShown(), S_OK);
  EXPECT_EQ(engine->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 7);
}

// An output whose counts the test sets: the sound of a frame pushed after a
// gap begins only when the device takes it, some time after the sound
// before it has ended.
class SteppedOutput final : public platform::ComObject<IAudioPlayer> {
 public:
  HRESULT StartMonitor() noexcept override { return S_OK; }
  HRESULT StopMonitor() noexcept override { return S_OK; }
  HRESULT Play(INT) noexcept override { return S_OK; }
  HRESULT DropQueued(INT, INT* dropped) noexcept override {
    if (dropped) *dropped = 0;
    return S_OK;
  }
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT Reset() noexcept override { return S_OK; }
  HRESULT PushFrame(IRovaAudioFrame*, INT) noexcept override { return S_OK; }
  INT GetCapacity() noexcept override { return 64; }
  INT GetQueuedCount() noexcept override { return 0; }
  INT GetFreeCount() noexcept override { return 64; }
  INT GetPlayedFrameCount() noexcept override { return played; }
  INT GetStartedFrameCount() noexcept override { return started; }
  // The counts move only between the test's reads, which do not wait.
  void SetProgressSignal(ProgressSignal*) noexcept override {}
  HRESULT SetVolume(INT) noexcept override { return S_OK; }
  INT GetVolume() noexcept override { return 100; }

  std::atomic<INT> played{0};
  std::atomic<INT> started{0};
};

TEST_F(PlaybackEngineTest, APictureAfterAGapInTheSoundWaitsUntilItsOwnSoundBegins) {
  platform::ComPtr<SteppedOutput> stepped(new SteppedOutput);
  const auto format = VideoFormat(30, 1);
  ASSERT_EQ(
      CreatePlaybackEngine(engine.ReleaseAndGetAddressOf(), preview.Get(), {{format.Get(), nullptr}}, logger.Get(),
                           [&](IAudioPlayer** out, INT, INT, INT, INT, IRovaLogger*) {
                             stepped->AddRef();
                             *out = stepped.Get();
                             return S_OK;
                           }),
      S_OK);
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(Produce(0));
  EXPECT_EQ(Show(), -1) << "its sound has not begun";
  stepped->started = 1;
  EXPECT_EQ(Show(), 0);
  ASSERT_TRUE(Produce(1));
  stepped->played = 1;
  EXPECT_EQ(Show(), -1) << "the sound before it ended, its own not yet begun";
  stepped->started = 2;
  EXPECT_EQ(Show(), 1);
}

TEST_F(PlaybackEngineTest, AStalledProducerHasTheLastPictureRepeatedOncePerFrame) {
  MakeStarted();
  ASSERT_TRUE(Produce(7));
  EXPECT_EQ(Show(), 7);
  PlayFrames(1, 1);
  for (int i = 0; i < 3; ++i) {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    INT repeated = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr), S_OK);
    // Only after a whole frame's duration without a new picture.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(33));
    EXPECT_EQ(tuple->GetTag(), 7u);
    EXPECT_EQ(repeated, 1);
    EXPECT_EQ(source()->FrameShown(), S_OK);
  }
  INT64 shown = 0;
  EXPECT_EQ(engine->GetShownCount(&shown), S_OK);
  EXPECT_EQ(shown, 1);
}

TEST_F(PlaybackEngineTest, AStalledPreviewHasLatePicturesRetiredAndTheFrameFollowsTheSound) {
  MakeStarted();
  for (UINT64 tag = 0; tag < 10; ++tag) ASSERT_TRUE(Produce(tag));
  EXPECT_EQ(Show(), 0);
  PlayFrames(5, 5);
  // Five frames of sound have played and one picture left: the producer's
  // next request retires pictures 1 and 2 unseen, so the screen is no more
  // than two frames behind the sound.
  ASSERT_TRUE(Produce(10));
  INT64 frame = -1;
  EXPECT_EQ(engine->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 2);
  INT64 shown = 0;
  EXPECT_EQ(engine->GetShownCount(&shown), S_OK);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(Show(), 3);
}

TEST_F(PlaybackEngineTest, PauseKeepsTheFrameWhoseSoundPlays) {
  MakeStarted();
  for (UINT64 tag = 0; tag < 10; ++tag) ASSERT_TRUE(Produce(tag));
  EXPECT_EQ(Show(), 0);
  PlayFrames(2, 2);
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(Show(), 2);
  // Frames 2 to 9 of sound are queued; keeping one keeps frame 2's sound,
  // the one playing, and its picture is on the screen.
  INT dropped = -1;
  INT64 frame = -1;
  EXPECT_EQ(engine->Pause(1, &dropped, &frame), S_OK);
  EXPECT_EQ(dropped, 7);
  EXPECT_EQ(frame, 2);
  INT ready = -1;
  EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(engine->WaitForAudio(1000), S_OK);
  // With too little queued, the answer is the newest picture.
  EXPECT_EQ(engine->Pause(5, &dropped, &frame), S_FALSE);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(frame, 2);
}

// The engine over a sound output with a preroll, whose voice the test plays
// by hand; the voice, made as the engine starts.
FakeSourceVoice* StartOverAVoice(PlaybackEngineTest& test) {
  const auto voice = std::make_shared<FakeSourceVoice*>(nullptr);
  test.wrapOutput = [voice](IAudioPlayer* silent) {
    const auto maker = [voice](INT, INT, INT, platform::audio::SourceVoiceCallback* callback,
                               std::unique_ptr<platform::audio::SourceVoice>* out) {
      auto made = std::make_unique<FakeSourceVoice>(callback);
      *voice = made.get();
      *out = std::move(made);
      return S_OK;
    };
    platform::ComPtr<IAudioPlayer> output;
    EXPECT_EQ(
        CXAudioPlayer::Create(output.ReleaseAndGetAddressOf(), silent->GetCapacity(), 2, 48000, 16, nullptr, maker),
        S_OK);
    return output;
  };
  test.MakeStarted();
  return *voice;
}

// Play begins by collecting a few frames of sound. A pause that comes
// before they are collected, with some pushed or none, still shows the
// picture whose sound it keeps, and then each picture a step of the paused
// player commits.
TEST_F(PlaybackEngineTest, APauseBeforeThePrerollIsCollectedShowsThePicturesItKeepsAndTheSteps) {
  for (const UINT64 produced : {UINT64{2}, UINT64{0}}) {
    SCOPED_TRACE(testing::Message() << produced << " produced before the pause");
    FakeSourceVoice* voice = StartOverAVoice(*this);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(engine->Play(5), S_OK);
    for (UINT64 tag = 0; tag < produced; ++tag) ASSERT_TRUE(Produce(tag));
    EXPECT_EQ(Show(), -1) << "no sound has begun";
    INT64 frame = -1;
    EXPECT_EQ(engine->Pause(0, nullptr, &frame), produced > 0 ? S_OK : S_FALSE);
    ASSERT_TRUE(Produce(10));
    if (produced > 0) {
      EXPECT_EQ(frame, 0);
      ASSERT_TRUE(voice->StartOne()) << "the sound kept plays";
      EXPECT_EQ(Show(), 0);
      ASSERT_TRUE(voice->EndOne());
    }
    ASSERT_TRUE(voice->StartOne()) << "the step's sound plays";
    EXPECT_EQ(Show(), 10);
    ASSERT_EQ(engine->Stop(), S_OK);
  }
}

TEST_F(PlaybackEngineTest, ResetReturnsEveryTupleAndRestartsTheClock) {
  MakeStarted();
  for (UINT64 tag = 0; tag < 10; ++tag) ASSERT_TRUE(Produce(tag));
  EXPECT_EQ(Show(), 0);
  PlayFrames(1, 1);
  EXPECT_EQ(Show(), 1);
  platform::ComPtr<IRovaVideoFrameTuple> drawing;
  INT repeated = 0;
  PlayFrames(1, 2);
  ASSERT_EQ(source()->GetVideoFrame(drawing.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  EXPECT_EQ(engine->Reset(), S_OK);
  EXPECT_EQ(PlayedCount(), 0);
  std::vector<IRovaVideoFrameTuple*> taken;
  for (IRovaVideoFrameTuple* tuple = nullptr; Produce(taken.size(), nullptr, &tuple);) taken.push_back(tuple);
  ASSERT_EQ(taken.size(), 64u);
  // The tuple on the screen during the reset may still be drawn: no
  // producer gets it before every other one.
  EXPECT_EQ(taken.back(), drawing.Get());
  // After the flush the first picture goes at once, the next waits again.
  EXPECT_EQ(Show(), 0);
  EXPECT_EQ(Show(), -1);
}

// A renderer reads the frames it was handed where they lie until it lets
// go of them: a tuple one of whose frames is still held is not filled
// again, even once it is free, until the frame is let go.
TEST_F(PlaybackEngineTest, ATupleWhoseFrameIsStillReadIsNotFilledAgain) {
  MakeStarted();
  ASSERT_TRUE(Produce(0));
  platform::ComPtr<IRovaVideoFrameTuple> shown;
  INT repeated = 0;
  ASSERT_EQ(source()->GetVideoFrame(shown.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  platform::ComPtr<IRovaVideoFrame> read;
  ASSERT_EQ(shown->GetAt(0, read.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(source()->FrameShown(), S_OK);
  ASSERT_EQ(engine->Reset(), S_OK);
  std::vector<IRovaVideoFrameTuple*> taken;
  for (IRovaVideoFrameTuple* tuple = nullptr; Produce(taken.size(), nullptr, &tuple);) taken.push_back(tuple);
  EXPECT_EQ(taken.size(), 63u);
  EXPECT_EQ(std::count(taken.begin(), taken.end(), shown.Get()), 0);
  read = nullptr;
  IRovaVideoFrameTuple* last = nullptr;
  ASSERT_TRUE(Produce(63, nullptr, &last));
  EXPECT_EQ(last, shown.Get());
}

// The silent output, whose played and queued counts and whose stop each run
// a hook once, when armed: the engine asks for them under its sound lock.
// While refusing is set, it refuses every push. It keeps the progress
// signal it is given.
class HookedOutput final : public platform::ComObject<IAudioPlayer> {
 public:
  explicit HookedOutput(IAudioPlayer* silent) : silent_(silent) {}

  void Arm(std::function<void()> hook) { Put(playedHook_, std::move(hook)); }
  void ArmQueued(std::function<void()> hook) { Put(queuedHook_, std::move(hook)); }
  void ArmStop(std::function<void()> hook) { Put(stopHook_, std::move(hook)); }
  ProgressSignal* Signal() const { return signal_; }

  HRESULT StartMonitor() noexcept override { return silent_->StartMonitor(); }
  HRESULT StopMonitor() noexcept override { return silent_->StopMonitor(); }
  HRESULT Play(INT preroll) noexcept override { return silent_->Play(preroll); }
  HRESULT DropQueued(INT keep, INT* dropped) noexcept override { return silent_->DropQueued(keep, dropped); }
  HRESULT Stop() noexcept override {
    RunArmed(stopHook_);
    return silent_->Stop();
  }
  HRESULT Reset() noexcept override { return silent_->Reset(); }
  HRESULT PushFrame(IRovaAudioFrame* frame, INT wait) noexcept override {
    return refusing ? E_FAIL : silent_->PushFrame(frame, wait);
  }
  INT GetCapacity() noexcept override { return silent_->GetCapacity(); }
  INT GetQueuedCount() noexcept override {
    RunArmed(queuedHook_);
    return silent_->GetQueuedCount();
  }
  INT GetFreeCount() noexcept override { return silent_->GetFreeCount(); }
  INT GetPlayedFrameCount() noexcept override {
    RunArmed(playedHook_);
    return silent_->GetPlayedFrameCount();
  }
  INT GetStartedFrameCount() noexcept override { return silent_->GetStartedFrameCount(); }
  void SetProgressSignal(ProgressSignal* signal) noexcept override {
    signal_ = signal;
    silent_->SetProgressSignal(signal);
  }
  HRESULT SetVolume(INT percent) noexcept override { return silent_->SetVolume(percent); }
  INT GetVolume() noexcept override { return silent_->GetVolume(); }

  std::atomic<bool> refusing{false};

 private:
  void Put(std::function<void()>& slot, std::function<void()> hook) {
    std::lock_guard hold(lock_);
    slot = std::move(hook);
  }
  void RunArmed(std::function<void()>& slot) {
    std::function<void()> hook;
    {
      std::lock_guard hold(lock_);
      hook = std::exchange(slot, nullptr);
    }
    if (hook) hook();
  }

  const platform::ComPtr<IAudioPlayer> silent_;
  std::atomic<ProgressSignal*> signal_{nullptr};
  std::mutex lock_;
  std::function<void()> playedHook_;
  std::function<void()> queuedHook_;
  std::function<void()> stopHook_;
};

// Starts the test's engine, over a track of the format, over a hooked output
// around its silent one, and returns that output.
platform::ComPtr<HookedOutput> StartHooked(PlaybackEngineTest& test,
                                           platform::ComPtr<IRovaVideoInfo> format = VideoFormat(30, 1)) {
  const auto made = std::make_shared<platform::ComPtr<HookedOutput>>();
  test.wrapOutput = [made](IAudioPlayer* silent) {
    *made = platform::ComPtr<HookedOutput>(new HookedOutput(silent));
    return platform::ComPtr<IAudioPlayer>(made->Get());
  };
  test.MakeStarted(std::move(format));
  return *made;
}

// A reset that comes while a commit waits for the sound output leaves no
// sound of the flushed frame queued. The preview's thread holds the sound
// lock while the commit comes; once the commit's picture is queued the
// reset runs on that thread. A commit that keeps the queue until its sound
// is pushed never shows its picture alone: then the reset comes after it.
TEST_F(PlaybackEngineTest, AResetDuringACommitLeavesNoSoundOfTheFlushedFrame) {
  const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
  ASSERT_TRUE(hooked);
  platform::ComPtr<IRovaVideoFrameTuple> tuple;
  platform::ComPtr<IRovaAudioFrame> audio;
  ASSERT_EQ(engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1), S_OK);
  ASSERT_EQ(audio->SetSampleCount(kFrameSamples), S_OK);
  std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));

  std::mutex lock;
  std::condition_variable changed;
  bool soundLockHeld = false;
  bool pictureQueuedAlone = false;
  bool done = false;
  bool resetBetween = false;
  hooked->Arm([&] {
    std::unique_lock hold(lock);
    soundLockHeld = true;
    changed.notify_all();
    // A commit that keeps the queue is not seen before this thread lets go.
    if (!changed.wait_for(hold, std::chrono::seconds(2), [&] { return pictureQueuedAlone; })) return;
    hold.unlock();
    resetBetween = true;
    EXPECT_EQ(engine->Reset(), S_OK);
  });
  std::thread drawing([&] {
    platform::ComPtr<IRovaVideoFrameTuple> shown;
    INT repeated = 0;
    // Only the hook's run under the sound lock counts here; whether a
    // picture is left to show depends on when the reset came.
    (void)source()->GetVideoFrame(shown.ReleaseAndGetAddressOf(), 0, &repeated, nullptr);
  });
  {
    std::unique_lock hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, kWaitCap, [&] { return soundLockHeld; }));
  }
  std::thread producer([&] { EXPECT_EQ(engine->Commit(), S_OK); });
  std::thread watcher([&] {
    for (;;) {
      INT ready = 0;
      EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
      std::lock_guard hold(lock);
      if (ready == 1 && !done) pictureQueuedAlone = true;
      changed.notify_all();
      if (ready == 1 || done) return;
    }
  });
  drawing.join();
  producer.join();
  {
    std::lock_guard hold(lock);
    done = true;
  }
  watcher.join();
  if (!resetBetween) {
    EXPECT_EQ(engine->Reset(), S_OK);
  }
  INT ready = -1;
  EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(output->GetQueuedCount(), 0) << (resetBetween ? "the reset came between" : "the reset came after");
}

TEST_F(PlaybackEngineTest, ACommitWhoseSoundTheOutputRefusesFailsAndKeepsItsPictureOnce) {
  const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
  ASSERT_TRUE(hooked);
  HRESULT committed[3] = {E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED};
  ASSERT_TRUE(Produce(0, &committed[0]));
  hooked->refusing = true;
  ASSERT_TRUE(Produce(1, &committed[1]));
  hooked->refusing = false;
  ASSERT_TRUE(Produce(2, &committed[2]));
  EXPECT_EQ(committed[0], S_OK);
  EXPECT_EQ(committed[1], E_FAIL) << "a picture without its sound was answered as committed";
  EXPECT_EQ(committed[2], S_OK);
  INT ready = -1;
  EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
  EXPECT_EQ(ready, 3) << "each picture is queued once";
  EXPECT_EQ(output->GetQueuedCount(), 2);
}

// Too few sample frames to stretch to a frame's worth: the sound is not
// played as it came, and the picture is queued as when the output refuses it.
TEST_F(PlaybackEngineTest, ACommitWhoseSoundCannotBeFittedToTheFrameFailsAndPushesNoSound) {
  MakeStarted();
  const struct {
    INT samples;
    bool fits;
  } cases[] = {{1, false}, {3, false}, {4, true}, {kFrameSamples, true}};
  INT pushed = 0;
  INT queued = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    platform::ComPtr<IRovaAudioFrame> audio;
    ASSERT_EQ(engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1), S_OK);
    ASSERT_EQ(audio->SetSampleCount(c.samples), S_OK);
    std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));
    const HRESULT committed = engine->Commit();
    if (c.fits) {
      EXPECT_EQ(committed, S_OK);
      ++pushed;
    } else {
      EXPECT_EQ(committed, E_INVALIDARG) << "sound of the wrong length was answered as committed";
    }
    ++queued;
    EXPECT_EQ(output->GetQueuedCount(), pushed);
    INT ready = -1;
    EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
    EXPECT_EQ(ready, queued) << "each picture is queued once";
  }
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"could not be fitted"));
}

// Every wait of the engine ends on its progress signal; each also looks
// again after a while, so a change told late or not at all would only slow
// it. These waits look again only when the signal moves: each change they
// wait for must move it once the change is made.

// A wait for the trim with no time-out. It looks at the queued sound under
// the queue's lock, so the change, made once it has looked, comes after its
// look.
TEST_F(PlaybackEngineTest, AWaitForTheTrimWithoutATimeOutEndsOnTheChangeItWaitsFor) {
  // Taken, not yet drawn: the drawing is a change of its own.
  platform::ComPtr<IRovaVideoFrameTuple> taken;
  struct Case {
    const char* change;
    INT keep;
    UINT64 produced;
    INT played;
    std::function<void(PlaybackEngineTest&)> make;
  };
  const Case cases[] = {
      {"the screen takes the picture in excess", 1, 2, 1,
       [&taken](PlaybackEngineTest& test) {
         INT repeated = 0;
         EXPECT_EQ(test.source()->GetVideoFrame(taken.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
       }},
      {"the producer's next request retires the late pictures", 3, 4, 3,
       [](PlaybackEngineTest& test) {
         platform::ComPtr<IRovaVideoFrameTuple> tuple;
         platform::ComPtr<IRovaAudioFrame> audio;
         EXPECT_EQ(test.engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1),
                   S_OK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
    ASSERT_TRUE(hooked);
    // Nothing is queued yet: the trim only sets what the wait keeps.
    ASSERT_EQ(engine->Pause(c.keep, nullptr, nullptr), S_FALSE);
    for (UINT64 tag = 0; tag < c.produced; ++tag) ASSERT_TRUE(Produce(tag));
    PlayFrames(c.played, c.played);
    std::promise<void> looked;
    hooked->ArmQueued([&looked] { looked.set_value(); });
    std::future<HRESULT> waited = std::async(std::launch::async, [this] { return engine->WaitForAudio(-1); });
    ASSERT_EQ(looked.get_future().wait_for(kWaitCap), std::future_status::ready);
    c.make(*this);
    const bool woken = waited.wait_for(kWaitCap) == std::future_status::ready;
    EXPECT_TRUE(woken) << "the wait slept through the change";
    if (!woken) hooked->Signal()->Notify();  // it looks again and ends
    EXPECT_EQ(waited.get(), S_OK);
    taken = nullptr;
    // The producer's tuple goes back only now: giving it back is a change
    // that would wake the wait too.
    (void)engine->Discard();  // S_FALSE when the producer took nothing
  }
}

// The signal the output is given is the engine's own, and a watcher can wait
// on it as the engine's waits do: take its count, look, wait for the count
// to move. Each picture committed, taken by the screen and drawn wakes such
// a watcher to see it, however long the watcher would sleep otherwise.
TEST_F(PlaybackEngineTest, AWatcherOfTheSignalIsWokenToSeeEachPictureCommittedTakenAndDrawn) {
  const auto ready = [](PlaybackEngineTest& test) {
    INT count = -1;
    EXPECT_EQ(test.engine->GetQueueState(&count, nullptr), S_OK);
    return count;
  };
  platform::ComPtr<IRovaVideoFrameTuple> taken;
  const auto take = [&taken](PlaybackEngineTest& test) {
    INT repeated = 0;
    EXPECT_EQ(test.source()->GetVideoFrame(taken.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  };
  struct Case {
    const char* change;
    std::function<void(PlaybackEngineTest&)> before;
    std::function<void(PlaybackEngineTest&)> make;
    std::function<bool(PlaybackEngineTest&)> seen;
  };
  const Case cases[] = {
      {"a commit", [](PlaybackEngineTest&) {}, [](PlaybackEngineTest& test) { EXPECT_TRUE(test.Produce(4)); },
       [&](PlaybackEngineTest& test) { return ready(test) == 1; }},
      {"a picture taken", [](PlaybackEngineTest& test) { EXPECT_TRUE(test.Produce(4)); }, take,
       [&](PlaybackEngineTest& test) { return ready(test) == 0; }},
      {"a picture drawn",
       [&](PlaybackEngineTest& test) {
         EXPECT_TRUE(test.Produce(4));
         take(test);
       },
       [](PlaybackEngineTest& test) { EXPECT_EQ(test.source()->FrameShown(), S_OK); },
       [](PlaybackEngineTest& test) {
         INT64 frame = -1;
         EXPECT_EQ(test.engine->GetCurrentFrame(&frame), S_OK);
         return frame == 4;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
    ASSERT_TRUE(hooked);
    ProgressSignal* signal = hooked->Signal();
    ASSERT_TRUE(signal);
    c.before(*this);
    std::promise<void> looked;
    std::thread changer([&, go = looked.get_future()] {
      go.wait();
      c.make(*this);
    });
    bool lookedBefore = false;
    bool woken = true;
    for (;;) {
      const std::uint64_t seen = signal->Count();
      if (c.seen(*this)) break;
      if (!lookedBefore) {
        lookedBefore = true;
        looked.set_value();
      }
      if (!signal->WaitPast(seen, kWaitCapMs)) {
        woken = false;
        break;
      }
    }
    if (!lookedBefore) looked.set_value();
    changer.join();
    EXPECT_TRUE(lookedBefore) << "the change was there before the watcher looked";
    EXPECT_TRUE(woken) << "the watcher slept through the change";
    taken = nullptr;
  }
}

// A thread that waits on events of its own learns from its watched event
// when pictures move: drawn, or gone from the queues unseen; a commit or a
// picture only taken leaves it as it was, and so does all once unwatched.
TEST_F(PlaybackEngineTest, AWatchedEventIsSetAsPicturesAreDrawnOrLeaveTheQueuesUnseen) {
  MakeStarted();
  platform::Event moved(platform::Event::ResetMode::Manual);
  ASSERT_EQ(engine->WatchPictures(&moved), S_OK);
  platform::ComPtr<IRovaVideoFrameTuple> taken;
  struct Step {
    const char* change;
    std::function<void()> make;
    bool sets;
  };
  const Step steps[] = {
      {"pictures committed",
       [&] {
         for (UINT64 tag = 0; tag < 10; ++tag) ASSERT_TRUE(Produce(tag));
       },
       false},
      {"a picture taken",
       [&] {
         INT repeated = 0;
         ASSERT_EQ(source()->GetVideoFrame(taken.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
       },
       false},
      {"a picture drawn", [&] { ASSERT_EQ(source()->FrameShown(), S_OK); }, true},
      {"the sound played on", [&] { PlayFrames(5, 5); }, false},
      // The producer's next request retires pictures the sound passed by.
      {"late pictures retired", [&] { ASSERT_TRUE(Produce(10)); }, true},
      {"buffers given back",
       [&] {
         platform::ComPtr<IRovaVideoFrameTuple> tuple;
         platform::ComPtr<IRovaAudioFrame> audio;
         ASSERT_EQ(engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1), S_OK);
         ASSERT_EQ(engine->Discard(), S_OK);
       },
       true},
      {"the queues trimmed", [&] { ASSERT_EQ(engine->Pause(1, nullptr, nullptr), S_OK); }, true},
      {"the queues flushed", [&] { ASSERT_EQ(engine->Reset(), S_OK); }, true},
      {"unwatched, then pictures drawn and flushed",
       [&] {
         engine->UnwatchPictures(&moved);
         ASSERT_TRUE(Produce(11));
         EXPECT_EQ(Show(), 11);
         ASSERT_EQ(engine->Reset(), S_OK);
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    moved.Reset();
    step.make();
    EXPECT_EQ(moved.Wait(0) == WAIT_OBJECT_0, step.sets);
  }
}

// Each of these waits looks again only after a long while: a picture's after
// a frame, here a second long, the producer's and the reset's after the ten
// seconds they give the producer. The change comes on the waiting thread
// between its look and its sleep; one that does not wake it leaves it to run
// out.
TEST_F(PlaybackEngineTest, AWaitIsWokenByTheChangeItWaitsFor) {
  const auto takeOne = [](PlaybackEngineTest& test) {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    platform::ComPtr<IRovaAudioFrame> audio;
    ASSERT_EQ(test.engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1), S_OK);
    ASSERT_EQ(audio->SetSampleCount(kFrameSamples), S_OK);
    std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));
  };
  // Every tuple in use, the first drawn and held, the last with the
  // producer; the output has room for the last one's sound.
  const auto useAll = [takeOne](PlaybackEngineTest& test) {
    for (UINT64 tag = 0; tag < 63; ++tag) ASSERT_TRUE(test.Produce(tag));
    ASSERT_EQ(test.Show(), 0);
    takeOne(test);
  };
  const auto freeTuple = [](PlaybackEngineTest& test) {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    platform::ComPtr<IRovaAudioFrame> audio;
    return test.engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 0);
  };
  const auto reset = [](PlaybackEngineTest& test) { return test.engine->Reset(); };
  const auto discard = [](PlaybackEngineTest& test) { EXPECT_EQ(test.engine->Discard(), S_OK); };
  struct Case {
    const char* what;
    platform::ComPtr<IRovaVideoInfo> format;
    std::function<void(PlaybackEngineTest&)> before;
    std::function<HRESULT(PlaybackEngineTest&)> wait;
    std::function<void(PlaybackEngineTest&)> change;
  };
  const Case cases[] = {
      {"the screen's for a picture, until one is committed", VideoFormat(1, 1), [](PlaybackEngineTest&) {},
       [](PlaybackEngineTest& test) {
         platform::ComPtr<IRovaVideoFrameTuple> tuple;
         INT repeated = 0;
         const HRESULT hr = test.source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr);
         if (tuple) {
           EXPECT_EQ(tuple->GetTag(), 3u);
         }
         return hr;
       },
       [](PlaybackEngineTest& test) { EXPECT_TRUE(test.Produce(3)); }},
      {"the producer's for a tuple, until the screen lets go the one it held", VideoFormat(30, 1), useAll, freeTuple,
       [](PlaybackEngineTest& test) { EXPECT_EQ(test.source()->FrameShown(), S_OK); }},
      {"the producer's for a tuple, until one is given back", VideoFormat(30, 1), useAll, freeTuple, discard},
      {"the reset's for the producer, until it commits", VideoFormat(30, 1), takeOne, reset,
       [](PlaybackEngineTest& test) { EXPECT_EQ(test.engine->Commit(), S_OK); }},
      {"the reset's for the producer, until it gives its tuple back", VideoFormat(30, 1), takeOne, reset, discard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::ComPtr<HookedOutput> hooked = StartHooked(*this, c.format);
    ASSERT_TRUE(hooked);
    ProgressSignal* signal = hooked->Signal();
    ASSERT_TRUE(signal);
    c.before(*this);
    const std::uint64_t ranOut = signal->RanOut();
    bool changed = false;
    signal->BeforeNextWait([&] {
      changed = true;
      c.change(*this);
    });
    EXPECT_EQ(c.wait(*this), S_OK);
    EXPECT_TRUE(changed) << "it did not wait";
    EXPECT_EQ(signal->RanOut(), ranOut) << "the wait ran out, not woken by the change";
    // What the producer still holds goes back: the next engine's start
    // would otherwise wait for it.
    (void)engine->Discard();  // S_FALSE when it holds nothing
  }
}

// A renderer lets go of the frames it read while it draws later pictures,
// which the screen then reports drawn: a producer whose free tuples are all
// still read sleeps until then, instead of looking again and again.
TEST_F(PlaybackEngineTest, AProducerWhoseFreeTuplesAreAllStillReadSleepsUntilAPictureIsDrawn) {
  const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
  ASSERT_TRUE(hooked);
  for (UINT64 tag = 0; tag < 63; ++tag) ASSERT_TRUE(Produce(tag));
  platform::ComPtr<IRovaVideoFrameTuple> first;
  INT repeated = 0;
  ASSERT_EQ(source()->GetVideoFrame(first.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  platform::ComPtr<IRovaVideoFrame> read;
  ASSERT_EQ(first->GetAt(0, read.ReleaseAndGetAddressOf()), S_OK);
  first = nullptr;
  ASSERT_EQ(source()->FrameShown(), S_OK);
  PlayFrames(1, 1);
  ASSERT_EQ(Show(), 1);  // the first picture's tuple goes free, its frame still read
  ASSERT_TRUE(Produce(63));
  ProgressSignal* signal = hooked->Signal();
  ASSERT_TRUE(signal);
  std::future<HRESULT> given = std::async(std::launch::async, [this] {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    platform::ComPtr<IRovaAudioFrame> audio;
    return engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 0);
  });
  ASSERT_TRUE(WaitFor([&] { return signal->Asleep() == 1; }));
  read = nullptr;
  EXPECT_EQ(given.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
      << "the producer looked again without a word";
  PlayFrames(1, 2);
  EXPECT_EQ(Show(), 2);
  if (given.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "the producer sleeps on past the picture drawn";
    std::abort();
  }
  EXPECT_EQ(given.get(), S_OK);
  EXPECT_EQ(signal->RanOut(), 0u);
  (void)engine->Discard();
}

// A reset flushes the queues: a producer that waited for a tuple through it
// gets none, even when the reset is over, and tuples free again, by the time
// it looks; the picture it was to fill belongs before the reset.
TEST_F(PlaybackEngineTest, AProducerWaitingThroughAResetGetsNoTuple) {
  const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
  ASSERT_TRUE(hooked);
  ASSERT_EQ(FillAll(*this), 64);
  bool reset = false;
  hooked->Signal()->BeforeNextWait([&] {
    reset = true;
    EXPECT_EQ(engine->Reset(), S_OK);
  });
  platform::ComPtr<IRovaVideoFrameTuple> tuple;
  platform::ComPtr<IRovaAudioFrame> audio;
  EXPECT_EQ(engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 0),
            ROVA_E_FRAME_NOT_READY);
  EXPECT_TRUE(reset) << "it did not wait";
  EXPECT_FALSE(tuple);
  // The next request, begun after the reset, gets one at once.
  EXPECT_EQ(engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1), S_OK);
  (void)engine->Discard();
}

// Asks for a tuple on its own thread, waiting as the producer does; true
// once it was answered.
struct WaitingProducer {
  explicit WaitingProducer(IRovaPlaybackEngine* engine)
      : answer(std::async(std::launch::async, [this, engine] {
          return engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 0);
        })) {}
  bool Answered() { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

  platform::ComPtr<IRovaVideoFrameTuple> tuple;
  platform::ComPtr<IRovaAudioFrame> audio;
  std::future<HRESULT> answer;
};

// With a tuple free but the sound output full, the producer sleeps until the
// sound plays on, which makes room, and then goes on with the tuple.
TEST_F(PlaybackEngineTest, AProducerWhoseSoundHasNoRoomSleepsUntilTheSoundPlaysOn) {
  outputCapacity = 2;
  const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
  ASSERT_TRUE(hooked);
  ProgressSignal* signal = hooked->Signal();
  ASSERT_TRUE(signal);
  for (UINT64 tag = 0; tag < 2; ++tag) ASSERT_TRUE(Produce(tag));
  WaitingProducer producer(engine.Get());
  ASSERT_TRUE(WaitFor([&] { return signal->Asleep() == 1 || producer.Answered(); }));
  EXPECT_FALSE(producer.Answered()) << "the producer was answered with no room for its sound";
  PlayFrames(1, 1);
  if (producer.answer.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "the producer sleeps on past the room made";
    std::abort();
  }
  EXPECT_EQ(producer.answer.get(), S_OK);
  EXPECT_TRUE(producer.tuple);
  EXPECT_EQ(signal->RanOut(), 0u) << "the wait ran out, not woken by the sound";
  (void)engine->Discard();
}

// A reset that comes while the producer sleeps, for room for its sound or
// for a tuple, ends its wait with no tuple: nothing it could fill or commit
// follows the flush.
TEST_F(PlaybackEngineTest, AResetEndsAProducersSleepWithNoTupleAndNothingCommitted) {
  const struct {
    const char* waitsFor;
    INT capacity;
  } cases[] = {{"room for its sound", 2}, {"a tuple", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waitsFor);
    outputCapacity = c.capacity;
    const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
    ASSERT_TRUE(hooked);
    ProgressSignal* signal = hooked->Signal();
    ASSERT_TRUE(signal);
    ASSERT_GT(FillAll(*this), 0);
    WaitingProducer producer(engine.Get());
    ASSERT_TRUE(WaitFor([&] { return signal->Asleep() == 1 || producer.Answered(); }));
    ASSERT_FALSE(producer.Answered()) << "the producer did not wait";
    EXPECT_EQ(engine->Reset(), S_OK);
    if (producer.answer.wait_for(kWaitCap) != std::future_status::ready) {
      ADD_FAILURE() << "the producer sleeps on past the reset";
      std::abort();
    }
    EXPECT_EQ(producer.answer.get(), ROVA_E_FRAME_NOT_READY);
    EXPECT_FALSE(producer.tuple);
    EXPECT_EQ(signal->RanOut(), 0u) << "the wait ran out, not woken by the reset";
    EXPECT_EQ(engine->Commit(), S_FALSE);
    INT ready = -1;
    EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(output->GetQueuedCount(), 0);
  }
}

// The screen waits for the sound of the picture before its next one to have
// played; the sound's progress, from the output's own thread, wakes it.
TEST_F(PlaybackEngineTest, TheScreenWaitingForTheSoundIsWokenWhenItPlaysOn) {
  const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
  ASSERT_TRUE(hooked);
  for (UINT64 tag = 0; tag < 2; ++tag) ASSERT_TRUE(Produce(tag));
  ASSERT_EQ(Show(), 0);
  ProgressSignal* signal = hooked->Signal();
  ASSERT_TRUE(signal);
  std::future<INT64> drawn = std::async(std::launch::async, [this] {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    INT repeated = 0;
    if (FAILED(source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr))) return INT64{-1};
    return static_cast<INT64>(tuple->GetTag());
  });
  ASSERT_TRUE(WaitFor([&] { return signal->Asleep() == 1; }));
  PlayFrames(1, 1);
  if (drawn.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "the screen sleeps on past the sound it waits for";
    std::abort();
  }
  EXPECT_EQ(drawn.get(), 1);
}

// The preview asks again at once when a pull is refused. A pull that comes
// while a pause or reset is under way sleeps on the engine's progress until
// the interruption is over, neither refused nor held on a lock it holds,
// which it may let go before it is over; the preview then takes the next
// picture committed. Here the interruption waits in the output, with the
// engine's sound lock held, until the pull sleeps. A picture lasts a second,
// so a pull does not give up for want of one while the test looks.
TEST_F(PlaybackEngineTest, APullDuringAPauseOrResetSleepsUntilItIsOverAndThenTakesTheNextPicture) {
  struct Case {
    const char* what;
    void (HookedOutput::*arm)(std::function<void()>);
    std::function<HRESULT(IRovaPlaybackEngine*)> interrupt;
  };
  const Case cases[] = {
      {"a pause, as it trims the queues", &HookedOutput::ArmQueued,
       [](IRovaPlaybackEngine* control) { return control->Pause(1, nullptr, nullptr); }},
      {"a reset, as it stops the sound", &HookedOutput::ArmStop,
       [](IRovaPlaybackEngine* control) { return control->Reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::ComPtr<HookedOutput> hooked = StartHooked(*this, VideoFormat(1, 1));
    ASSERT_TRUE(hooked);
    ProgressSignal* signal = hooked->Signal();
    ASSERT_TRUE(signal);
    std::atomic<bool> over{false};
    std::atomic<int> refusedDuring{0};
    // Pulls as the preview does.
    const auto pull = [&] {
      for (;;) {
        platform::ComPtr<IRovaVideoFrameTuple> tuple;
        INT repeated = 0;
        if (SUCCEEDED(source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr)))
          return static_cast<INT64>(tuple->GetTag());
        if (!over) ++refusedDuring;
      }
    };
    std::future<INT64> pulled;
    bool slept = false;
    bool hookRan = false;
    (hooked.Get()->*c.arm)([&] {
      hookRan = true;
      pulled = std::async(std::launch::async, pull);
      slept = WaitFor([&] { return signal->Asleep() == 1 || refusedDuring > 0; }) && refusedDuring == 0;
    });
    EXPECT_TRUE(SUCCEEDED(c.interrupt(engine.Get())));
    over = true;
    ASSERT_TRUE(hookRan);
    EXPECT_TRUE(slept) << "the pull did not sleep until the interruption was over";
    EXPECT_EQ(refusedDuring.load(), 0) << "the pull was refused during the interruption";
    ASSERT_TRUE(Produce(7));
    if (pulled.wait_for(kWaitCap) != std::future_status::ready) {
      ADD_FAILURE() << "the pulls sleep on past the interruption and the picture committed";
      std::abort();
    }
    EXPECT_EQ(pulled.get(), 7);
  }
}

// A stopped engine refuses a pull at once: its preview's thread is stopped
// next, and a pull that slept until the engine resumed would never end.
TEST_F(PlaybackEngineTest, AStoppedEngineRefusesAPullAtOnce) {
  MakeStarted();
  ASSERT_EQ(engine->Stop(), S_OK);
  std::future<HRESULT> pulled = std::async(std::launch::async, [this] {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    INT repeated = 0;
    return source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr);
  });
  if (pulled.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "the pull sleeps on a stopped engine";
    std::abort();
  }
  EXPECT_EQ(pulled.get(), E_FAIL);
}

// A pause, reset or stop makes a waiting screen give up the picture it
// waits for. Here one comes on the screen's thread as it begins to wait,
// after its look, and is over when it goes to sleep: woken by it, the
// screen must still see that it came, or, with the sound at rest, wait for
// ever.
TEST_F(PlaybackEngineTest, APauseOrResetThatComesWhileTheScreenWaitsMakesItGiveUp) {
  const auto pause = [](IRovaPlaybackEngine* control) { EXPECT_TRUE(SUCCEEDED(control->Pause(0, nullptr, nullptr))); };
  struct Case {
    const char* when;
    UINT64 produced;
    INT played;
    std::function<void(IRovaPlaybackEngine*)> interrupt;
  };
  const Case cases[] = {
      {"a pause as it waits for the sound of the picture before", 2, 0, pause},
      {"a pause as it waits for a picture", 1, 1, pause},
      {"a reset as it waits for the sound", 2, 0,
       [](IRovaPlaybackEngine* control) { EXPECT_EQ(control->Reset(), S_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const platform::ComPtr<HookedOutput> hooked = StartHooked(*this);
    ASSERT_TRUE(hooked);
    for (UINT64 tag = 0; tag < c.produced; ++tag) ASSERT_TRUE(Produce(tag));
    ASSERT_EQ(Show(), 0);
    if (c.played) PlayFrames(c.played, c.played);
    std::atomic<bool> interrupted{false};
    IRovaPlaybackEngine* const control = engine.Get();
    hooked->Signal()->BeforeNextWait([&c, &interrupted, control] {
      interrupted = true;
      c.interrupt(control);
    });
    std::future<HRESULT> drawn = std::async(std::launch::async, [this] {
      platform::ComPtr<IRovaVideoFrameTuple> tuple;
      INT repeated = 0;
      return source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, nullptr);
    });
    const bool returned = drawn.wait_for(kWaitCap) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the screen waits on past the interruption";
    // A stop leaves the engine busy, which ends the wait.
    if (!returned) {
      EXPECT_EQ(engine->Stop(), S_OK);
    }
    EXPECT_EQ(drawn.get(), E_FAIL);
    EXPECT_TRUE(interrupted) << "it did not wait";
  }
}

TEST_F(PlaybackEngineTest, ATupleCommittedAfterStopNeverReachesTheScreen) {
  MakeStarted();
  platform::ComPtr<IRovaVideoFrameTuple> tuple;
  platform::ComPtr<IRovaAudioFrame> audio;
  ASSERT_EQ(engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1), S_OK);
  ASSERT_EQ(engine->Stop(), S_OK);
  ASSERT_EQ(engine->Start(), S_OK);
  EXPECT_EQ(engine->Commit(), S_FALSE);
  INT ready = -1;
  EXPECT_EQ(engine->GetQueueState(&ready, nullptr), S_OK);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(output->GetQueuedCount(), 0);
  EXPECT_EQ(FillAll(*this), 64);
}

TEST_F(PlaybackEngineTest, VolumeSetWhileMutedComesBackOnUnmute) {
  Make({VideoFormat(30, 1)});
  EXPECT_EQ(audioControl->GetVolume(), 100);
  EXPECT_EQ(audioControl->GetMute(), 0);
  EXPECT_EQ(audioControl->SetVolume(50), E_FAIL);
  ASSERT_EQ(engine->Start(), S_OK);
  EXPECT_EQ(audioControl->SetMute(1), S_OK);
  EXPECT_EQ(audioControl->SetVolume(30), S_OK);
  EXPECT_EQ(output->GetVolume(), 0);
  EXPECT_EQ(audioControl->SetMute(0), S_OK);
  EXPECT_EQ(audioControl->GetVolume(), 30);
  EXPECT_EQ(output->GetVolume(), 30);
}

TEST_F(PlaybackEngineTest, TheEngineIsThePreviewsSourceAndClosesItsWindows) {
  Make({VideoFormat(30, 1), nullptr});
  EXPECT_EQ(preview->tracks, 2);
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(Produce(3));
  platform::ComPtr<IRovaVideoFrameTuple> tuple;
  INT repeated = 0;
  ASSERT_EQ(source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 0, &repeated, nullptr), S_OK);
  platform::ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(tuple->GetAt(0, frame.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(tuple->GetAt(1, frame.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  source()->FrameShown();
  tuple = nullptr;
  engine = nullptr;
  audioControl = nullptr;
  EXPECT_EQ(preview->threadStops, 1);
  EXPECT_EQ(preview->destroyed, 1);
}

}  // namespace
