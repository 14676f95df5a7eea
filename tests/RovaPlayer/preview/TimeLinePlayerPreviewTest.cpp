#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;
using namespace std::chrono_literals;

class TimeLinePlayerPreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    clip_ = folder_->File("clip.mp4").string();
    // The tone has no end of its own, so -shortest is what ends the file with the picture, after
    // 90 frames or three seconds.
    ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-f", "lavfi", "-i",
                                "sine=sample_rate=48000", "-frames:v", "90", "-c:v", "mpeg4", "-q:v", "2", "-c:a",
                                "aac", "-shortest", clip_}));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    // Has to come before the load, so that the player finds the value whenever it first looks.
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    ASSERT_EQ(library_.Load(L"RovaPlayer.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create_);
  }

  // A player with the clip (or the file given) on the tracks, opened.
  ComPtr<IRovaTimeLineFilePlayer> Opened(const std::string& path = clip_, const std::vector<INT>& tracks = {0, 1}) {
    // The default path is read at each call, so it is the one that the suite's set-up stored. By
    // default the same clip lies on tracks 0 and 1, which gives the layout checks two tracks to
    // work with.
    ComPtr<IRovaTimeLineFilePlayer> player;
    EXPECT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
    for (const INT track : tracks)
      EXPECT_EQ(player->AddFile(track, 0, platform::Utf8ToWide(path).c_str(), nullptr, 0), S_OK);
    EXPECT_EQ(player->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    return player;
  }

  // A player with paths[i] on track i, opened.
  ComPtr<IRovaTimeLineFilePlayer> OpenedTracks(const std::vector<std::string>& paths) {
    ComPtr<IRovaTimeLineFilePlayer> player;
    EXPECT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
    for (size_t track = 0; track < paths.size(); ++track)
      EXPECT_EQ(player->AddFile(static_cast<INT>(track), 0, platform::Utf8ToWide(paths[track]).c_str(), nullptr, 0),
                S_OK);
    EXPECT_EQ(player->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    return player;
  }

  // The suite's clip, with a tone.
  static const std::string& ToneClip() { return clip_; }

  // A clip of some megabytes, more than a reader keeps of its file.
  static std::string LargeClip(const TemporaryFolder& folder) {
    const std::string clip = folder.File("large.mp4").string();
    const bool made = MakeWithFfmpeg({"-f",        "lavfi", "-i",        "testsrc2=size=1280x720:rate=30",
                                      "-f",        "lavfi", "-i",        "sine=sample_rate=48000",
                                      "-frames:v", "90",    "-c:v",      "mpeg4",
                                      "-q:v",      "2",     "-g",        "12",
                                      "-c:a",      "aac",   "-shortest", clip});
    // A helper that returns a value cannot use ASSERT, so an empty path tells the caller that the
    // clip was not made.
    return made ? clip : std::string();
  }

  static INT Frame(IRovaTimeLineFilePlayer* player) {
    // A failing call marks the test as failed but does not end it, so this can stand in the
    // condition of a polling loop.
    INT frame = -1;
    EXPECT_EQ(player->GetCurrentFrame(&frame), S_OK);
    return frame;
  }

 private:
  static TemporaryFolder* folder_;
  static std::string clip_;
  ScopedEnvironment environment_;
  platform::Module library_;
  decltype(&CreateRovaTimeLineFilePlayer) create_ = nullptr;
};

TemporaryFolder* TimeLinePlayerPreviewTest::folder_ = nullptr;
std::string TimeLinePlayerPreviewTest::clip_;

TEST_F(TimeLinePlayerPreviewTest, ThePreviewPlaysSeeksAndCloses) {
  ComPtr<IRovaTimeLineFilePlayer> player = Opened();
  ASSERT_EQ(player->CreatePreview(), S_OK);
  RECT rect{};
  EXPECT_EQ(player->GetPreviewWindowRect(&rect), S_OK);
  ASSERT_EQ(player->SetLayout(18), S_OK);
  EXPECT_EQ(player->GetLayout(), 16);
  PlayState state = PlayState_Playing;
  ASSERT_EQ(player->GetPlayState(&state), S_OK);
  EXPECT_EQ(state, PlayState_Stopped);

  ASSERT_EQ(player->Play(), S_OK);
  WaitFor([&] { return Frame(player.Get()) >= 10; });
  EXPECT_GE(Frame(player.Get()), 10);
  ASSERT_EQ(player->GetPlayState(&state), S_OK);
  EXPECT_EQ(state, PlayState_Playing);

  // A seek back while playing goes on from the frame asked for.
  ASSERT_EQ(player->SetCurrentFrame(2, 0), S_OK);
  WaitFor([&] { return Frame(player.Get()) < 10; });
  EXPECT_LT(Frame(player.Get()), 10);

  EXPECT_EQ(player->Close(), S_OK);
  INT count = -1;
  ASSERT_EQ(player->GetTrackCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(player->GetPlayState(&state), S_OK);
  EXPECT_EQ(state, PlayState_Stopped);
  EXPECT_EQ(player->GetPreviewWindowRect(&rect), E_FAIL);
}

// A track's 3D mode and rotation are set on its renderer in the preview:
// refused before there is one and for a track not built, kept per track.
TEST_F(TimeLinePlayerPreviewTest, ATracksThreeDModeAndRotationReachItsRendererOnly) {
  struct Setting {
    const char* name;
    HRESULT (*set)(IRovaTimeLineFilePlayer*, INT track, INT value);
    INT (*get)(IRovaTimeLineFilePlayer*, INT track);
    INT value;
  };
  const Setting settings[] = {
      {"3D mode", [](IRovaTimeLineFilePlayer* p, INT track, INT value) { return p->Set3DMode(track, value); },
       [](IRovaTimeLineFilePlayer* p, INT track) { return p->Get3DMode(track); }, 2},
      {"rotation",
       [](IRovaTimeLineFilePlayer* p, INT track, INT value) {
         return platform::QueryAs<IRovaPlayerPreviewControl2>(p)->SetTrackRotation(track, value);
       },
       [](IRovaTimeLineFilePlayer* p, INT track) {
         return platform::QueryAs<IRovaPlayerPreviewControl2>(p)->GetTrackRotation(track);
       },
       90},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.name);
    ComPtr<IRovaTimeLineFilePlayer> player = Opened();
    EXPECT_EQ(setting.set(player.Get(), 1, setting.value), E_INVALIDARG);
    ASSERT_EQ(player->CreatePreview(), S_OK);
    const INT untouched = setting.get(player.Get(), 0);
    EXPECT_NE(untouched, setting.value);
    ASSERT_EQ(setting.set(player.Get(), 1, setting.value), S_OK);
    EXPECT_EQ(setting.get(player.Get(), 1), setting.value);
    EXPECT_EQ(setting.get(player.Get(), 0), untouched);
    for (const INT track : {2, -1}) EXPECT_EQ(setting.set(player.Get(), track, setting.value), E_INVALIDARG) << track;
    EXPECT_EQ(player->Close(), S_OK);
  }
}

// Two tracks, one silent, one with a tone: the meter hears the main track
// only.
TEST_F(TimeLinePlayerPreviewTest, TheMainTrackIsTheTrackHeard) {
  TemporaryFolder folder;
  const std::string silent = folder.File("silent.mp4").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-f", "lavfi", "-i",
                              "anullsrc=sample_rate=48000:channel_layout=mono", "-frames:v", "90", "-c:v", "mpeg4",
                              "-q:v", "2", "-c:a", "aac", "-shortest", silent}));
  for (const INT main : {0, 1}) {
    ComPtr<IRovaTimeLineFilePlayer> player = OpenedTracks({silent, ToneClip()});
    ASSERT_EQ(player->CreatePreview(), S_OK);
    EXPECT_EQ(player->SetMainTrack(main), S_OK);
    EXPECT_EQ(player->GetAudioTrack(), main);
    ASSERT_EQ(player->Play(), S_OK);
    double level = 0;
    double peak = 0;
    const auto heard = [&] { return SUCCEEDED(player->GetAudioLevel(0, &level, &peak)) && peak > -40.0; };
    if (main == 1) {
      EXPECT_TRUE(WaitFor(heard)) << "the tone of track 1 reaches the meter";
    } else {
      WaitFor([&] { return Frame(player.Get()) >= 45; });
      EXPECT_FALSE(heard()) << "only the silent track is heard, peak " << peak;
    }
    EXPECT_EQ(player->Close(), S_OK);
  }
}

// The file under a playing clip cut to nothing: its pictures cannot be read
// any more. The player says so, keeps the last picture it showed and does
// not claim the frames it could not show.
TEST_F(TimeLinePlayerPreviewTest, AFileCutShortWhilePlayingIsReportedAndTheLastPictureStays) {
  TemporaryFolder folder;
  const std::string copy = LargeClip(folder);
  ASSERT_FALSE(copy.empty());
  ComPtr<IRovaTimeLineFilePlayer> player = Opened(copy);
  struct Failures {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<INT64> frames;
    static void Record(UINT code, INT64 value, void* context) {
      auto* self = static_cast<Failures*>(context);
      if (code != PlayerNotify_ReadFailed) return;
      std::lock_guard hold(self->lock);
      self->frames.push_back(value);
      self->changed.notify_all();
    }
    bool WaitFor(size_t count) {
      std::unique_lock hold(lock);
      return changed.wait_for(hold, kWaitCap, [&] { return frames.size() >= count; });
    }
  } failures;
  ASSERT_EQ(player->SetNotifyCallback(&Failures::Record, &failures), S_OK);
  ASSERT_EQ(player->CreatePreview(), S_OK);
  ASSERT_EQ(player->Play(), S_OK);
  WaitFor([&] { return Frame(player.Get()) >= 5; });
  ASSERT_GE(Frame(player.Get()), 5);
  ASSERT_EQ(player->PlayPause(0), S_OK);
  // Paused on a frame of its own choosing: the pause's last picture may
  // still come, the one sought lasts.
  constexpr INT shown = 10;
  ASSERT_EQ(player->SetCurrentFrame(shown, 0), S_OK);
  WaitFor([&] { return Frame(player.Get()) == shown; });
  ASSERT_EQ(Frame(player.Get()), shown);

  std::filesystem::resize_file(copy, 0);
  size_t expected = 0;
  for (const INT target : {60, 25, 40}) {
    ASSERT_EQ(player->SetCurrentFrame(target, 0), S_OK);
    ASSERT_TRUE(failures.WaitFor(++expected)) << target;
    EXPECT_EQ(Frame(player.Get()), shown) << target;
  }
  PlayState state = PlayState_Stopped;
  ASSERT_EQ(player->GetPlayState(&state), S_OK);
  EXPECT_EQ(state, PlayState_Paused);
  EXPECT_EQ(player->Close(), S_OK);
  EXPECT_EQ(failures.frames, (std::vector<INT64>{60, 25, 40}));
}

// A recording still being written, opened when part of it is on disk: the
// player plays what was there at the open to its last frame and ends there,
// without a failure, however much more the recorder writes meanwhile.
TEST_F(TimeLinePlayerPreviewTest, AGrowingFilePlaysToWhatWasOnDiskAtTheOpen) {
  TemporaryFolder folder;
  const std::string whole = folder.File("whole.ts").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f",        "lavfi", "-i",     "testsrc2=size=320x240:rate=30",
                              "-f",        "lavfi", "-i",     "sine=sample_rate=48000",
                              "-frames:v", "300",   "-c:v",   "mpeg2video",
                              "-q:v",      "2",     "-c:a",   "mp2",
                              "-shortest", "-f",    "mpegts", whole}));
  const auto size = static_cast<std::streamsize>(std::filesystem::file_size(whole));
  std::vector<char> bytes(static_cast<size_t>(size));
  std::ifstream(whole, std::ios::binary).read(bytes.data(), size);
  const std::string growing = folder.File("growing.ts").string();
  // Cut inside a transport packet, as a recorder's last write may be.
  const std::streamsize written = size / 3 + 100;
  std::ofstream(growing, std::ios::binary).write(bytes.data(), written);

  ComPtr<IRovaTimeLineFilePlayer> player = Opened(growing, {0});
  INT total = 0;
  ASSERT_EQ(player->GetTotalFrameCount(&total), S_OK);
  ASSERT_GT(total, 30);
  ASSERT_LT(total, 200);
  struct Codes {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<UINT> seen;
    static void Record(UINT code, INT64, void* context) {
      auto* self = static_cast<Codes*>(context);
      std::lock_guard hold(self->lock);
      self->seen.push_back(code);
      self->changed.notify_all();
    }
    bool WaitFor(UINT code) {
      std::unique_lock hold(lock);
      return changed.wait_for(hold, kWaitCap, [&] { return std::find(seen.begin(), seen.end(), code) != seen.end(); });
    }
    bool Saw(UINT code) {
      std::lock_guard hold(lock);
      return std::find(seen.begin(), seen.end(), code) != seen.end();
    }
  } codes;
  ASSERT_EQ(player->SetNotifyCallback(&Codes::Record, &codes), S_OK);
  ASSERT_EQ(player->CreatePreview(), S_OK);
  ASSERT_EQ(player->SetCurrentFrame(total - 20, 0), S_OK);
  ASSERT_EQ(player->Play(), S_OK);
  std::ofstream(growing, std::ios::binary | std::ios::app).write(bytes.data() + written, size - written);
  ASSERT_TRUE(codes.WaitFor(PlayerNotify_EndReached));
  ASSERT_TRUE(codes.WaitFor(PlayerNotify_Paused));
  EXPECT_EQ(Frame(player.Get()), total - 1);
  EXPECT_FALSE(codes.Saw(PlayerNotify_ReadFailed));
  INT after = 0;
  ASSERT_EQ(player->GetTotalFrameCount(&after), S_OK);
  EXPECT_EQ(after, total);
  EXPECT_EQ(player->Close(), S_OK);
}

// The preview made and closed while the engine's threads run, at random
// points of play, with a seeker and a level meter's reader beside them:
// nothing hangs, leaks, races or stays running.
TEST_F(TimeLinePlayerPreviewTest, PreviewAndCloseRaceThePlayingThreads) {
  std::mt19937 random(73);
  for (int run = 0; run < 20; ++run) {
    ComPtr<IRovaTimeLineFilePlayer> player = Opened();
    ASSERT_EQ(player->CreatePreview(), S_OK) << run;
    if (run % 2) {
      ASSERT_EQ(player->Play(), S_OK);
    }
    std::thread seeker([&] {
      // A seek that comes after the close finds no frames and fails.
      for (INT frame = 0; frame < 60; frame += 7) (void)player->SetCurrentFrame(frame, 0);
    });
    std::atomic<bool> closed{false};
    std::thread meter([&] {
      while (!closed) {
        double level = 0;
        double peak = 0;
        INT frame = 0;
        // S_FALSE once the close has taken the channels away.
        EXPECT_TRUE(SUCCEEDED(player->GetAudioLevel(0, &level, &peak)));
        EXPECT_EQ(player->GetCurrentFrame(&frame), S_OK);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 50)(random)));
    EXPECT_EQ(player->Close(), S_OK);
    closed = true;
    seeker.join();
    meter.join();
  }
}

}  // namespace
