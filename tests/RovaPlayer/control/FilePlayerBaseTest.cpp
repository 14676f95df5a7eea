#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "../playback/PlaybackEngineFixture.h"
#include "RovaPlayer/control/CFilePlayerBase.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;
using namespace std::chrono_literals;

// Valid frames run from 0 to 99, so the constant itself is the first frame a seek must refuse.
constexpr INT kTotalFrames = 100;

// Each frame's tone has a level of its own.
std::int16_t Amplitude(INT64 position) { return static_cast<std::int16_t>(1000 + 100 * (position / 16)); }

// Writes a square wave over two interleaved 16-bit channels, hence twice the sample count.
// Amplitude 2000 gives 2000, 2000, -2000, -2000 and so on, both channels alike. The sample count
// must be set beforehand, because it bounds the loop.
void FillTone(IRovaAudioFrame* audio, std::int16_t amplitude) {
  auto* samples = reinterpret_cast<std::int16_t*>(audio->GetDataPointer());
  for (INT i = 0; i < audio->GetSampleCount() * 2; ++i)
    samples[i] = static_cast<std::int16_t>(i % 4 < 2 ? amplitude : -amplitude);
}

// A player over a synthetic timeline: pictures carry only their tag, the
// sound is a tone (silent where the base asks for silence).
class TestPlayer final : public CFilePlayerBase {
 public:
  explicit TestPlayer(IRovaLogger* logger, INT totalFrames = kTotalFrames)
      : CFilePlayerBase(logger), totalFrames_(totalFrames) {}

  HRESULT Open(PullingPreview* preview) {
    HRESULT hr = Initialize();
    format_ = VideoFormat(30, 1);
    const std::vector<RovaPreviewTrackParam> tracks{{format_.Get(), nullptr}};
    ComPtr<IRovaPlaybackEngine> engine;
    if (SUCCEEDED(hr))
      hr = CreatePlaybackEngine(engine.ReleaseAndGetAddressOf(), preview, tracks, nullptr,
                                [](IAudioPlayer** out, INT capacity, INT channels, INT rate, INT bits, IRovaLogger*) {
                                  return CDummyAudioPlayer::Create(out, capacity, channels, rate, bits);
                                });
    if (SUCCEEDED(hr)) hr = engine->Start();
    if (SUCCEEDED(hr)) hr = SetEngine(engine.Get());
    if (FAILED(hr)) return hr;
    SetOutputFrameRate(30, 1);
    return StartWatchThreads();
  }

  void Close() {
    StopWatchThreads();
    EXPECT_EQ(Stop(), S_OK);
    EXPECT_EQ(SetEngine(nullptr), S_OK);
    EXPECT_EQ(Uninitialize(), S_OK);
  }

  // The engine stops under the player, as one whose sound output went away.
  void StopEngine() { ASSERT_EQ(CurrentEngine()->Stop(), S_OK); }

  // The pictures from this frame on cannot be read any more.
  void MakeUnreadableFrom(INT frame) { unreadableFrom_ = frame; }

  // Whether each produced block was silent, in order.
  std::vector<bool> SilentBlocks() {
    // Blocks are added while a test reads, so the list is copied under the lock.
    std::lock_guard hold(lock_);
    return silent_;
  }

 protected:
  HRESULT GetTotalFrames(INT* total) override {
    *total = totalFrames_;
    return S_OK;
  }
  HRESULT RenderAt(INT64 position, IRovaVideoFrameTuple*, INT) override {
    // Now and then a picture takes a while to decode, so seeks land while
    // a request is in flight.
    if (++requests_ % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    return position / 16 >= unreadableFrom_ ? E_FAIL : S_OK;
  }
  HRESULT RenderAudioAt(INT64 position, IRovaAudioFrame* audio, INT) override {
    HRESULT hr = audio->SetSampleCount(kFrameSamples);
    if (FAILED(hr)) return hr;
    const bool silent = silenceNextAudio_.exchange(0) != 0;
    FillTone(audio, silent ? 0 : Amplitude(position));
    if (const auto levels = platform::QueryAs<IRovaAudioFrame2>(audio)) {
      hr = levels->UpdateChannelLevels();
      if (FAILED(hr)) return hr;
    }
    std::lock_guard hold(lock_);
    silent_.push_back(silent);
    return S_OK;
  }

 private:
  const INT totalFrames_;
  std::atomic<int> requests_{0};
  // Starts at the largest INT, so no picture fails until a test lowers it. It is atomic because
  // the test changes it while pictures are being rendered.
  std::atomic<INT> unreadableFrom_{std::numeric_limits<INT>::max()};
  ComPtr<IRovaVideoInfo> format_;
  std::mutex lock_;
  std::vector<bool> silent_;
};

struct Notification {
  UINT code;
  INT64 value;
};

class FilePlayerBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(kTotalFrames); }
  void Start(INT totalFrames) {
    player = ComPtr<TestPlayer>(new TestPlayer(nullptr, totalFrames));
    // Set before Open, so that notifications sent while the player starts up are recorded too.
    player->SetNotifyCallback(&FilePlayerBaseTest::Record, this);
    ASSERT_EQ(player->Open(preview.Get()), S_OK);
  }
  // Runs even when SetUp has failed, as GoogleTest does for a fixture. Stopping the preview's
  // thread a second time does no harm, because StopThread joins it only if it is joinable.
  void TearDown() override {
    player->Close();
    preview->StopThread();
  }

  static void Record(UINT code, INT64 value, void* context) {
    auto* test = static_cast<FilePlayerBaseTest*>(context);
    std::lock_guard hold(test->lock_);
    test->notes_.push_back({code, value});
    test->changed_.notify_all();
  }
  std::vector<Notification> Notes() {
    std::lock_guard hold(lock_);
    return notes_;
  }
  // Waits until the code has arrived count times.
  bool WaitForCode(UINT code, size_t count = 1, std::chrono::milliseconds cap = kWaitCap) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, cap, [&] {
      return static_cast<size_t>(std::count_if(notes_.begin(), notes_.end(),
                                               [code](const Notification& n) { return n.code == code; })) >= count;
    });
  }
  // The tags drawn, each run of one tag counted once.
  std::vector<UINT64> Shown() {
    std::vector<UINT64> shown;
    for (const UINT64 tag : preview->Drawn())
      if (shown.empty() || shown.back() != tag) shown.push_back(tag);
    return shown;
  }
  static std::vector<UINT64> Frames(UINT64 first, UINT64 end, UINT64 step = 1) {
    std::vector<UINT64> frames;
    for (UINT64 f = first; f < end; f += step) frames.push_back(f);
    return frames;
  }
  static std::vector<UINT64> Joined(std::vector<UINT64> a, const std::vector<UINT64>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Declared before the player, so it is destroyed after it.
  ComPtr<PullingPreview> preview{new PullingPreview};
  ComPtr<TestPlayer> player;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Notification> notes_;
};

TEST_F(FilePlayerBaseTest, SpeedCodesSelectTheirStepsAndOthersAreRefused) {
  for (const INT code :
       {1, 2, 100, 101, 102, 103, 200, 201, 202, 203, 250, 300, 301, 302, 303, 400, 401, 402, 403, 450}) {
    ASSERT_EQ(player->SetPlaySpeed(code), S_OK) << code;
    INT got = 0;
    ASSERT_EQ(player->GetPlaySpeed(&got), S_OK);
    EXPECT_EQ(got, code);
  }
  for (const INT code : {3, 104, 251}) {
    EXPECT_EQ(player->SetPlaySpeed(code), E_FAIL) << code;
    INT got = 0;
    ASSERT_EQ(player->GetPlaySpeed(&got), S_OK);
    // The refused code leaves the last accepted one in place, which is 450 from the end of the
    // list above.
    EXPECT_EQ(got, 450);
  }
}

TEST_F(FilePlayerBaseTest, RangeModePlaysThePairsAndPausesAtTheLastOut) {
  ASSERT_EQ(player->AddInOut(10, 20), S_OK);
  ASSERT_EQ(player->AddInOut(40, 50), S_OK);
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_OutReached));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  EXPECT_EQ(player->GetPlayState(), PlayState_Paused);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Shown(), Joined(Frames(10, 20), Frames(40, 50)));
  INT frame = 0;
  EXPECT_EQ(player->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 49);
}

TEST_F(FilePlayerBaseTest, RangeModeWithLoopGoesOnAtTheFirstIn) {
  ASSERT_EQ(player->AddInOut(10, 20), S_OK);
  ASSERT_EQ(player->AddInOut(40, 50), S_OK);
  player->SetMode(PlayerMode_Loop);
  ASSERT_EQ(player->Play(5), S_OK);
  WaitFor([&] { return Shown().size() >= 25; });
  const std::vector<UINT64> shown = Shown();
  ASSERT_GE(shown.size(), 25u);
  EXPECT_EQ(std::vector<UINT64>(shown.begin(), shown.begin() + 25),
            Joined(Joined(Frames(10, 20), Frames(40, 50)), Frames(10, 15)));
  for (const Notification& note : Notes()) EXPECT_NE(note.code, static_cast<UINT>(PlayerNotify_OutReached));
}

TEST_F(FilePlayerBaseTest, SegmentModePlaysThePairsInListOrderAndPausesOnTheLastOut) {
  ASSERT_EQ(player->AddInOut(40, 50), S_OK);
  ASSERT_EQ(player->AddInOut(10, 20), S_OK);
  player->SetMode(PlayerMode_SegmentPlay);
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_OutReached));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Shown(), Joined(Frames(40, 50), Frames(10, 20)));
  INT frame = 0;
  EXPECT_EQ(player->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 19);
}

TEST_F(FilePlayerBaseTest, SegmentModeAtTwiceTheSpeedStartsEachSegmentAtItsInAndEndsOnTheLastOut) {
  ASSERT_EQ(player->AddInOut(40, 51), S_OK);
  ASSERT_EQ(player->AddInOut(10, 20), S_OK);
  player->SetMode(PlayerMode_SegmentPlay);
  ASSERT_EQ(player->SetPlaySpeed(200), S_OK);
  ASSERT_EQ(player->Play(5), S_OK);
  // Step 32 passes over frame 19: the last step stops on it.
  ASSERT_TRUE(WaitForCode(PlayerNotify_OutReached));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Shown(), Joined(Joined(Frames(40, 51, 2), Frames(10, 20, 2)), {19}));
}

TEST_F(FilePlayerBaseTest, SegmentModeBackwardEndsAtTheFirstSegmentsIn) {
  ASSERT_EQ(player->AddInOut(10, 20), S_OK);
  ASSERT_EQ(player->AddInOut(40, 50), S_OK);
  // An empty pair is kept for its callers but never played.
  ASSERT_EQ(player->AddInOut(70, 60), S_OK);
  EXPECT_EQ(player->GetInOutCount(), 3);
  player->SetMode(PlayerMode_SegmentPlay);
  ASSERT_EQ(player->SetPlaySpeed(2), S_OK);
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_InReached));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  std::this_thread::sleep_for(100ms);
  std::vector<UINT64> expected;
  for (UINT64 f = 49; f >= 40; --f) expected.push_back(f);
  for (UINT64 f = 19; f >= 10; --f) expected.push_back(f);
  EXPECT_EQ(Shown(), expected);
}

TEST_F(FilePlayerBaseTest, SegmentModeBackwardAtTwiceTheSpeedEndsOnTheFirstIn) {
  ASSERT_EQ(player->AddInOut(10, 20), S_OK);
  ASSERT_EQ(player->AddInOut(40, 51), S_OK);
  player->SetMode(PlayerMode_SegmentPlay);
  ASSERT_EQ(player->SetPlaySpeed(400), S_OK);
  ASSERT_EQ(player->Play(5), S_OK);
  // Step -32 passes over frame 10: the last step stops on it.
  ASSERT_TRUE(WaitForCode(PlayerNotify_InReached));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Shown(), (std::vector<UINT64>{50, 48, 46, 44, 42, 40, 19, 17, 15, 13, 11, 10}));
}

TEST_F(FilePlayerBaseTest, BackwardPlayRunsToTheStartBeforeItPauses) {
  ASSERT_EQ(player->SetCurrentFrame(12, 0x2), S_OK);
  ASSERT_EQ(player->SetPlaySpeed(2), S_OK);
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_StartReached));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  std::this_thread::sleep_for(100ms);
  std::vector<UINT64> expected;
  for (UINT64 f = 12; f + 1 >= 1; --f) expected.push_back(f);
  EXPECT_EQ(Shown(), expected);
}

// A stopped, paused or looping player has nothing to watch for; each of
// these lets play run on to the last OUT again, where it must pause.
TEST_F(FilePlayerBaseTest, PlayThatCanReachTheEndAgainPausesThere) {
  struct Case {
    const char* name;
    INT mode;
    void (*letRunOn)(TestPlayer& player);
  };
  const Case cases[] = {
      {"resumed after a pause", 0,
       [](TestPlayer& tested) {
         ASSERT_EQ(tested.PlayPause(0), S_OK);
         ASSERT_EQ(tested.GetPlayState(), PlayState_Paused);
         // Once the meter has fallen idle only a change wakes the player.
         ASSERT_TRUE(WaitFor([&] {
           double level = 0;
           return tested.GetAudioLevel(0, &level, nullptr) == S_OK && level == CFilePlayerBase::kNoLevel;
         }));
         ASSERT_EQ(tested.Play(5), S_FALSE);
       }},
      {"loop turned off", PlayerMode_Loop, [](TestPlayer& tested) { tested.SetMode(0); }},
      {"played again after a stop", 0, [](TestPlayer&) {}},
  };
  ASSERT_EQ(player->AddInOut(10, 30), S_OK);
  size_t reached = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->SetMode(c.mode);
    ASSERT_EQ(player->Stop(), S_OK);
    const size_t drawn = preview->DrawnCount();
    ASSERT_EQ(player->Play(5), S_OK);
    ASSERT_TRUE(WaitFor([&] { return preview->DrawnCount() >= drawn + 5; }));
    c.letRunOn(*player);
    ASSERT_TRUE(WaitForCode(PlayerNotify_OutReached, ++reached));
    ASSERT_TRUE(WaitFor([&] { return player->GetPlayState() == PlayState_Paused; }));
    INT frame = 0;
    ASSERT_EQ(player->GetCurrentFrame(&frame), S_OK);
    EXPECT_EQ(frame, 29);
  }
}

// Play resumed where it paused at the end starts over, with the first frame.
TEST_F(FilePlayerBaseTest, PlayResumedAtTheEndStartsOverFromItsFirstFrame) {
  struct Case {
    const char* name;
    HRESULT (*resume)(TestPlayer& player);
    HRESULT answer;
  };
  const Case cases[] = {
      {"Play", [](TestPlayer& tested) { return tested.Play(5); }, S_FALSE},
      {"PlayPause", [](TestPlayer& tested) { return tested.PlayPause(1); }, S_OK},
  };
  ASSERT_EQ(player->Play(5), S_OK);
  size_t ends = 0;
  std::vector<UINT64> expected = Frames(0, kTotalFrames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WaitForCode(PlayerNotify_EndReached, ++ends));
    ASSERT_TRUE(WaitFor([&] { return player->GetPlayState() == PlayState_Paused; }));
    ASSERT_EQ(c.resume(*player), c.answer);
    expected = Joined(expected, Frames(0, kTotalFrames));
  }
  ASSERT_TRUE(WaitForCode(PlayerNotify_EndReached, ++ends));
  ASSERT_TRUE(WaitFor([&] { return player->GetPlayState() == PlayState_Paused; }));
  EXPECT_EQ(Shown(), expected);
}

// From stopped, PlayPause(1) goes straight to paused at speed code 1 and still renders a first
// block, which must be silent so that starting paused makes no sound.
TEST_F(FilePlayerBaseTest, PlayPauseFromStoppedStartsPausedWithASilentFirstBlock) {
  ASSERT_EQ(player->PlayPause(1), S_OK);
  EXPECT_EQ(player->GetPlayState(), PlayState_Paused);
  INT code = 0;
  ASSERT_EQ(player->GetPlaySpeed(&code), S_OK);
  EXPECT_EQ(code, 1);
  const auto start = std::chrono::steady_clock::now();
  while (player->SilentBlocks().empty() && std::chrono::steady_clock::now() - start < 5s)
    std::this_thread::sleep_for(1ms);
  ASSERT_FALSE(player->SilentBlocks().empty());
  EXPECT_TRUE(player->SilentBlocks().front());
  // Paused again: nothing changes.
  EXPECT_EQ(player->PlayPause(0), S_FALSE);
  EXPECT_EQ(player->GetPlayState(), PlayState_Paused);
}

TEST_F(FilePlayerBaseTest, PlayThatCannotResumeAPausedPlayerAnswersTheEnginesFailure) {
  ASSERT_EQ(player->PlayPause(1), S_OK);
  ASSERT_EQ(player->GetPlayState(), PlayState_Paused);
  player->StopEngine();
  EXPECT_EQ(player->Play(5), E_FAIL);
}

TEST_F(FilePlayerBaseTest, StopReturnsToFrameZeroAtNormalSpeed) {
  ASSERT_EQ(player->SetPlaySpeed(201), S_OK);
  ASSERT_EQ(player->SetCurrentFrame(30, 0), S_OK);
  ASSERT_EQ(player->Play(5), S_OK);
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(player->Stop(), S_OK);
  EXPECT_EQ(player->GetPlayState(), PlayState_Stopped);
  INT frame = -1;
  ASSERT_EQ(player->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 0);
  INT code = 0;
  ASSERT_EQ(player->GetPlaySpeed(&code), S_OK);
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(WaitForCode(PlayerNotify_Stopped));
}

TEST_F(FilePlayerBaseTest, ASeekIsReportedOnceItsFrameIsOnScreenUnlessAskedNotTo) {
  EXPECT_EQ(player->SetCurrentFrame(kTotalFrames, 0), E_FAIL);
  ASSERT_EQ(player->PlayPause(1), S_OK);
  ASSERT_EQ(player->SetCurrentFrame(25, 0x2), S_OK);
  ASSERT_EQ(player->SetCurrentFrame(60, 0), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_PositionChanged));
  INT frame = 0;
  ASSERT_EQ(player->GetCurrentFrame(&frame), S_OK);
  EXPECT_EQ(frame, 60);
  std::this_thread::sleep_for(100ms);
  std::vector<INT64> reported;
  for (const Notification& note : Notes())
    if (note.code == PlayerNotify_PositionChanged) reported.push_back(note.value);
  EXPECT_EQ(reported, std::vector<INT64>{60});
}

// A seek asked for right after a pause, before the playback thread has seen
// the pause, still brings its frame to the screen.
TEST_F(FilePlayerBaseTest, ASeekRightAfterAPauseShowsItsFrame) {
  ASSERT_EQ(player->Play(5), S_OK);
  for (const INT target : {70, 20, 55, 5, 90, 35, 80, 10, 60, 45}) {
    const size_t drawn = preview->DrawnCount();
    ASSERT_EQ(player->Play(5), S_FALSE) << "resumes";
    WaitFor([&] { return preview->DrawnCount() >= drawn + 3; });
    ASSERT_EQ(player->PlayPause(0), S_OK);
    ASSERT_EQ(player->SetCurrentFrame(target, 0), S_OK);
    INT frame = -1;
    WaitFor([&] { return player->GetCurrentFrame(&frame) == S_OK && frame == target; });
    EXPECT_EQ(frame, target);
    EXPECT_EQ(player->GetPlayState(), PlayState_Paused);
  }
}

// Pictures that cannot be read are reported, never shown: play pauses on
// the last picture read, and a seek to an unreadable frame leaves the
// screen and the current frame where they were and is not reported done.
TEST_F(FilePlayerBaseTest, AnUnreadablePictureIsReportedAndTheLastOneStays) {
  player->MakeUnreadableFrom(40);
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_ReadFailed));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  EXPECT_EQ(player->GetPlayState(), PlayState_Paused);
  INT frame = -1;
  ASSERT_EQ(player->GetCurrentFrame(&frame), S_OK);
  EXPECT_LT(frame, 40);
  EXPECT_GE(frame, 30) << "the play went on to the first unreadable picture";
  const std::vector<UINT64> shown = Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), static_cast<UINT64>(frame));
  EXPECT_LT(*std::max_element(shown.begin(), shown.end()), 40u);

  ASSERT_EQ(player->SetCurrentFrame(70, 0), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_ReadFailed, 2));
  INT after = -1;
  ASSERT_EQ(player->GetCurrentFrame(&after), S_OK);
  EXPECT_EQ(after, frame);
  ASSERT_EQ(player->SetCurrentFrame(20, 0), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_PositionChanged));
  ASSERT_EQ(player->GetCurrentFrame(&after), S_OK);
  EXPECT_EQ(after, 20);
  std::vector<INT64> reported;
  std::vector<INT64> failed;
  for (const Notification& note : Notes()) {
    if (note.code == PlayerNotify_PositionChanged) reported.push_back(note.value);
    if (note.code == PlayerNotify_ReadFailed) failed.push_back(note.value);
  }
  EXPECT_EQ(reported, std::vector<INT64>{20});
  EXPECT_EQ(failed, (std::vector<INT64>{40, 70}));
}

// The timeline is longer than the engine's queue: once the queue is full
// the playback thread goes on only as the screen frees buffers.
TEST_F(FilePlayerBaseTest, PlayLongerThanTheQueueRunsOnToTheEnd) {
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_EndReached));
  ASSERT_TRUE(WaitFor([&] { return player->GetPlayState() == PlayState_Paused; }));
  EXPECT_EQ(Shown(), Frames(0, kTotalFrames));
}

// A seek not yet on the screen is told at the latest some seconds after it
// was asked for; one made while playing is told as soon as its picture is
// there, long before.
TEST_F(FilePlayerBaseTest, ASeekWhilePlayingIsToldOnceItsPictureIsOnScreen) {
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitFor([&] { return preview->DrawnCount() >= 5; }));
  ASSERT_EQ(player->SetCurrentFrame(70, 0), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_PositionChanged, 1, 5s));
  const std::vector<UINT64> shown = Shown();
  EXPECT_NE(std::find(shown.begin(), shown.end(), 70u), shown.end());
  EXPECT_EQ(player->GetPlayState(), PlayState_Playing);
}

// Play stands at a picture it cannot read until the failure is told and
// play pauses; resumed once the picture can be read, it goes on from there.
TEST_F(FilePlayerBaseTest, PlayStalledOnAnUnreadablePictureGoesOnOnceItCanBeRead) {
  player->MakeUnreadableFrom(40);
  ASSERT_EQ(player->Play(5), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_ReadFailed));
  ASSERT_TRUE(WaitForCode(PlayerNotify_Paused));
  player->MakeUnreadableFrom(std::numeric_limits<INT>::max());
  ASSERT_EQ(player->PlayPause(1), S_OK);
  ASSERT_TRUE(WaitForCode(PlayerNotify_EndReached));
  ASSERT_TRUE(WaitFor([&] { return player->GetPlayState() == PlayState_Paused; }));
  std::vector<UINT64> shown = Shown();
  // The picture shown when play paused is shown again as play resumes.
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown, Frames(0, kTotalFrames));
}

TEST_F(FilePlayerBaseTest, TheMeterGivesTheLevelOfTheFrameOnScreenAndFallsIdleWhilePaused) {
  for (const bool keepHistory : {false, true}) {
    SCOPED_TRACE(keepHistory);
    player->SetMode(keepHistory ? PlayerMode_KeepMeterHistory : 0);
    const size_t blocks = player->SilentBlocks().size();
    ASSERT_EQ(player->PlayPause(1), S_OK);
    // The first block after starting paused is silent; the seek comes after it.
    const auto start = std::chrono::steady_clock::now();
    while (player->SilentBlocks().size() == blocks && std::chrono::steady_clock::now() - start < 5s)
      std::this_thread::sleep_for(1ms);
    ASSERT_GT(player->SilentBlocks().size(), blocks);
    ASSERT_EQ(player->SetCurrentFrame(10, 0), S_OK);
    ASSERT_TRUE(WaitForCode(PlayerNotify_PositionChanged, keepHistory ? 2 : 1));
    // The level the frame itself measures for frame 10's tone.
    ComPtr<IRovaAudioInfo> format;
    ASSERT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
    format->SetChannels(2);
    format->SetBitsPerSample(16);
    format->SetSamplesPerSec(48000);
    ComPtr<IRovaAudioFrame> tone;
    ASSERT_EQ(CreateRovaAudioFrame(tone.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    ASSERT_EQ(tone->SetSampleCount(kFrameSamples), S_OK);
    FillTone(tone.Get(), Amplitude(16 * 10));
    const auto measured = platform::QueryAs<IRovaAudioFrame2>(tone.Get());
    ASSERT_EQ(measured->UpdateChannelLevels(), S_OK);
    double expected = 0;
    ASSERT_EQ(measured->GetChannelLevel(0, &expected), S_OK);
    // The frame reaches the screen a moment after its seek is reported; a
    // loaded machine can stretch that moment.
    double level = 0;
    double peak = 0;
    const auto seen = std::chrono::steady_clock::now();
    for (;;) {
      ASSERT_EQ(player->GetAudioLevel(0, &level, &peak), S_OK);
      if (level == expected || std::chrono::steady_clock::now() - seen > 2s) break;
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(level, expected);
    // Paused, the peaks hold nothing.
    EXPECT_EQ(peak, CFilePlayerBase::kNoLevel);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(player->GetAudioLevel(0, &level, &peak), S_OK);
    EXPECT_EQ(level, keepHistory ? expected : CFilePlayerBase::kNoLevel);
    EXPECT_EQ(peak, CFilePlayerBase::kNoLevel);
    ASSERT_EQ(player->Stop(), S_OK);
  }
}

TEST_F(FilePlayerBaseTest, AudioControlGoesToTheEngine) {
  EXPECT_EQ(player->SetVolume(40), S_OK);
  EXPECT_EQ(player->GetVolume(), 40);
  EXPECT_EQ(player->SetMute(1), S_OK);
  EXPECT_EQ(player->GetMute(), 1);
  double level = 0;
  double peak = 0;
  // S_FALSE still writes both outputs, replacing the zeros set above with kNoLevel.
  EXPECT_EQ(player->GetAudioLevel(2, &level, &peak), S_FALSE);
  EXPECT_EQ(level, CFilePlayerBase::kNoLevel);
  EXPECT_EQ(peak, CFilePlayerBase::kNoLevel);
}

// Any answer will do: only that every call returns counts.
TEST_F(FilePlayerBaseTest, ControlCallsFromFourThreadsEndWithoutDeadlock) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  callers.emplace_back([&] {
    while (!stop) {
      (void)player->Play(5);
      std::this_thread::sleep_for(7ms);
      (void)player->PlayPause(0);
    }
  });
  callers.emplace_back([&] {
    for (INT frame = 0; !stop; frame = (frame + 13) % kTotalFrames) {
      (void)player->SetCurrentFrame(frame, frame & 1);
      std::this_thread::sleep_for(3ms);
    }
  });
  callers.emplace_back([&] {
    const INT codes[] = {1, 2, 100, 200, 301, 403};
    for (size_t i = 0; !stop; ++i) {
      (void)player->SetPlaySpeed(codes[i % 6]);
      std::this_thread::sleep_for(5ms);
    }
  });
  callers.emplace_back([&] {
    while (!stop) {
      (void)player->PlayPause(1);
      INT frame = 0;
      (void)player->GetCurrentFrame(&frame);
      (void)player->RefreshDisplay(1);
      std::this_thread::sleep_for(11ms);
    }
  });
  std::this_thread::sleep_for(10s);
  stop = true;
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(player->Stop(), S_OK);
  EXPECT_EQ(player->GetPlayState(), PlayState_Stopped);
}

// Every seek jumps to a stretch of its own, so each picture drawn tells
// which seek it was made for.
class FilePlayerBaseSeekStressTest : public FilePlayerBaseTest {
 protected:
  static constexpr INT kSeeks = 10000;
  // Dividing a tag by 100 gives its seek: frame 1234 belongs to seek 12.
  static constexpr INT kStretch = 100;
  static constexpr size_t kHeldPictures = 3;
  // Replaces the base SetUp instead of adding to it, so one player is opened, over 1,000,000
  // frames.
  void SetUp() override { Start(kSeeks * kStretch); }
};

TEST_F(FilePlayerBaseSeekStressTest, TenThousandSeeksWhilePlayingNeverShowAPictureOfAnEarlierSeek) {
  ASSERT_EQ(player->Play(5), S_OK);
  // After seek i returns, the preview may still finish the picture it is
  // drawing and the two the playback engine keeps queued across a seek
  // (Pause(2)); every later picture belongs to seek i or a later one.
  std::vector<size_t> drawnAtSeek(kSeeks);
  for (INT seek = 0; seek < kSeeks; ++seek) {
    ASSERT_EQ(player->SetCurrentFrame(seek * kStretch, seek & 1), S_OK);
    // Read after the seek has returned, so pictures drawn during the call count as earlier ones.
    const size_t drawnNow = preview->DrawnCount();
    drawnAtSeek[static_cast<size_t>(seek)] = drawnNow;
    // Most seeks follow each other at once; every hundredth waits until
    // pictures of its own reach the screen.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // Waits for five new pictures, which leaves two to check after the three that are skipped.
    while (seek % 100 == 0 && preview->DrawnCount() < drawnNow + kHeldPictures + 2 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(player->Stop(), S_OK);
  const std::vector<UINT64> drawn = preview->Drawn();
  // Seeks that follow at once leave no pictures to check, so the total is counted to keep the test
  // from passing on nothing.
  size_t checked = 0;
  for (INT seek = 0; seek < kSeeks; ++seek) {
    // With 50 pictures drawn at one seek and 56 at the next, pictures 53 to 55 are checked. The
    // last seek's range runs to the end of the recording.
    const size_t from = drawnAtSeek[static_cast<size_t>(seek)] + kHeldPictures;
    const size_t to = seek + 1 < kSeeks ? drawnAtSeek[static_cast<size_t>(seek) + 1] : drawn.size();
    for (size_t i = from; i < to && i < drawn.size(); ++i, ++checked)
      ASSERT_GE(drawn[i] / kStretch, static_cast<UINT64>(seek)) << "picture " << i << " after seek " << seek;
  }
  // Pictures were really drawn between the seeks.
  EXPECT_GE(checked, static_cast<size_t>(kSeeks / 100));
}

}  // namespace

// Play paused and resumed over and over goes on each time from the frame on
// screen, however soon the resume follows the pause.
class FilePlayerBasePauseStressTest : public FilePlayerBaseTest {
 protected:
  static constexpr INT kPauses = 1000;
  void SetUp() override { Start(1'000'000); }
};

TEST_F(FilePlayerBasePauseStressTest, AThousandPausesAndResumesLeaveOutNoFrame) {
  ASSERT_EQ(player->Play(5), S_OK);
  for (INT pause = 0; pause < kPauses; ++pause) {
    const size_t drawn = preview->DrawnCount();
    ASSERT_TRUE(WaitFor([&] { return preview->DrawnCount() > drawn; }));
    ASSERT_EQ(player->PlayPause(0), S_OK);
    ASSERT_EQ(player->PlayPause(1), S_OK);
  }
  ASSERT_EQ(player->PlayPause(0), S_OK);
  const std::vector<UINT64> shown = Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0u);
  for (size_t i = 1; i < shown.size(); ++i) ASSERT_EQ(shown[i], shown[i - 1] + 1) << "picture " << i;
}
