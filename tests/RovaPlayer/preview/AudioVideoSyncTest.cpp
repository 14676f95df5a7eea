// A clip with a white flash and a one-frame beep at the start of every
// second, played through the timeline player with its preview and SDL's disk
// sound driver. The test watches two things at once: the frame the preview
// has drawn (the player's current frame) and how far the driver's
// file has grown. The file grows as the driver plays, so the growth seen
// around a beep's bytes says when the beep was played; each flash must be
// shown within one frame of that moment, also after a seek and a pause.
// Each beep is timed by its own write: a loaded machine stalls the driver
// now and then, which no single pace for the whole run would follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "RovaTimeLineFilePlayer.h"
#include "platform/audio/AudioDevice.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kFps = 30;
constexpr double kFrameMs = 1000.0 / kFps;

struct Container {
  const char* name;
  const char* file;
  const char* audioCodec;
};

void PrintTo(const Container& container, std::ostream* out) { *out << container.name; }

// The clip: four seconds, black but white on the first frame of each second,
// with a 1 kHz beep lasting that frame.
std::string MakeClip(const TemporaryFolder& folder, const Container& container) {
  const std::string clip = folder.File(container.file).string();
  const bool made = MakeWithFfmpeg(
      {"-f", "lavfi", "-i",
       "color=c=black:size=64x48:rate=30,drawbox=w=iw:h=ih:color=white:t=fill:enable='eq(mod(n,30),0)'", "-f", "lavfi",
       "-i", "aevalsrc=exprs='if(lt(mod(t,1),1/30),0.8*sin(2*PI*1000*t),0)':s=48000:c=stereo", "-frames:v", "120", "-t",
       "4", "-c:v", "mpeg4", "-q:v", "2", "-c:a", container.audioCodec, clip});
  return made ? clip : std::string();
}

// What one look saw, and when, in ms since the test began: the player and
// the file were read after askedMs and before ms. The watcher can be kept
// from running between any two of these steps.
struct Sample {
  double askedMs;
  double ms;
  INT frame;
  std::uintmax_t bytes;  // of the driver's file
};

// Polls the player and the driver's file every millisecond for duration,
// or, with a frame to reach, until the player is past it (at most
// duration): on a loaded machine the sound driver and so the play run
// slower than real time. A backward play is past the frame below it (frame
// 0 is the current frame before anything is shown).
void Watch(IRovaTimeLineFilePlayer* player, const std::string& sound, Clock::time_point begin,
           std::chrono::milliseconds duration, std::vector<Sample>* samples, INT passFrame = -1,
           bool backward = false) {
  const auto end = Clock::now() + duration;
  const auto since = [begin] { return std::chrono::duration<double, std::milli>(Clock::now() - begin).count(); };
  while (Clock::now() < end) {
    Sample sample{};
    sample.askedMs = since();
    EXPECT_EQ(player->GetCurrentFrame(&sample.frame), S_OK);
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(sound, error);
    sample.bytes = error ? 0 : bytes;
    sample.ms = since();
    samples->push_back(sample);
    if (passFrame >= 0 && (backward ? sample.frame > 0 && sample.frame < passFrame : sample.frame > passFrame)) return;
    std::this_thread::sleep_for(1ms);
  }
}

// A span of time in which something happened, in ms since the test began.
// A change first seen by one look came after the look before it began and
// before this one ended: when the watcher ran between its steps does not
// move the span, only widens it. On a loaded machine the watcher can be kept
// from polling for longer than a frame.
struct Span {
  double early;
  double late;
};

Span Between(const Sample& before, const Sample& seen) { return {before.askedMs, seen.ms}; }

double Apart(const Span& a, const Span& b) { return std::max({0.0, a.early - b.late, b.early - a.late}); }

// When each flash frame became the frame shown.
std::vector<Span> FlashTimes(const std::vector<Sample>& samples) {
  std::vector<Span> flashes;
  const Sample* last = nullptr;
  for (const Sample& sample : samples) {
    // Frame 0 is the current frame before anything is shown.
    if (last && sample.frame != last->frame && sample.frame > 0 && sample.frame % kFps == 0)
      flashes.push_back(Between(*last, sample));
    last = &sample;
  }
  return flashes;
}

// The driver mixes a period, writes it to its file and sleeps a period: the
// write is the moment the period begins to play. The file is written
// through a stdio buffer of 4096 bytes, a little over a period: a write
// that overfills it flushes it and keeps the rest of its own period, so the
// file grows only at a write, to a size within the period that write took.
// A write that just fills the buffer shows nothing; its moment lies between
// its neighbours'.
class PlayTimes {
 public:
  explicit PlayTimes(const std::vector<Sample>& samples) {
    // Before the first look the file was empty.
    Sample last{};
    for (const Sample& sample : samples) {
      if (sample.bytes != last.bytes) writes_.push_back({sample.bytes / kPeriodBytes, Between(last, sample)});
      last = sample;
    }
  }

  // When a written sample was played, if the writes around its period were
  // seen.
  std::optional<Span> At(std::uintmax_t sample) const {
    const std::uintmax_t period = sample * kSampleBytes / kPeriodBytes;
    std::optional<double> early, late;
    for (const Write& write : writes_) {
      if (write.period <= period) early = write.seen.early;
      if (write.period >= period && !late) late = write.seen.late;
    }
    if (!early || !late) return std::nullopt;
    const double intoPeriodMs = 1000.0 * static_cast<double>(sample - period * kPeriodBytes / kSampleBytes) / kRate;
    return Span{*early + intoPeriodMs, *late + intoPeriodMs};
  }

 private:
  static constexpr std::uintmax_t kSampleBytes = kChannels * 2;
  static constexpr std::uintmax_t kPeriodBytes = platform::audio::AudioPeriodSamples(kRate) * kSampleBytes;
  struct Write {
    std::uintmax_t period;
    Span seen;
  };
  std::vector<Write> writes_;
};

// Sample indexes where a beep begins in the written sound.
std::vector<std::uintmax_t> BeepStarts(const std::string& sound) {
  std::ifstream in(sound, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> written(bytes.size() / 2);
  std::memcpy(written.data(), bytes.data(), written.size() * 2);
  std::vector<std::uintmax_t> starts;
  std::uintmax_t lastLoud = 0;
  for (size_t i = 0; i + 1 < written.size(); i += kChannels) {
    if (std::abs(written[i]) < 8000) continue;
    const std::uintmax_t sample = i / kChannels;
    if (starts.empty() || sample - lastLoud >= kRate / 5) starts.push_back(sample);
    lastLoud = sample;
  }
  return starts;
}

// Each flash the samples saw must have been shown within one frame of the
// moment its beep was played.
void ExpectEachFlashWithinOneFrameOfItsBeep(const std::vector<Sample>& samples, const std::string& sound,
                                            size_t expectedFlashes) {
  const std::vector<Span> flashes = FlashTimes(samples);
  ASSERT_GE(flashes.size(), expectedFlashes);
  const PlayTimes played(samples);
  std::vector<Span> beeps;
  for (const std::uintmax_t start : BeepStarts(sound))
    if (const std::optional<Span> beep = played.At(start)) beeps.push_back(*beep);
  ASSERT_GE(beeps.size(), flashes.size());
  for (const Span& flash : flashes) {
    const Span& beep = *std::min_element(
        beeps.begin(), beeps.end(), [&](const Span& a, const Span& b) { return Apart(a, flash) < Apart(b, flash); });
    EXPECT_LE(Apart(beep, flash), kFrameMs) << "flash shown in " << flash.early << "-" << flash.late
                                            << " ms, its beep played in " << beep.early << "-" << beep.late << " ms";
    std::printf("flash in %.1f-%.1f ms, beep in %.1f-%.1f ms\n", flash.early, flash.late, beep.early, beep.late);
  }
}

class AudioVideoSyncTest : public ::testing::TestWithParam<Container> {
 protected:
  void SetUp() override {
    clip_ = MakeClip(folder_, GetParam());
    ASSERT_FALSE(clip_.empty());
    sound_ = folder_.File("device.raw").string();
    environment_.Set("VYRA_AUDIO_OUTPUT", std::nullopt);
    environment_.Set("SDL_AUDIODRIVER", "disk");
    environment_.Set("SDL_DISKAUDIOFILE", sound_);
    ASSERT_EQ(library_.Load(L"RovaPlayer.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create_);
  }

  TemporaryFolder folder_;
  std::string clip_;
  std::string sound_;
  ScopedEnvironment environment_;
  platform::Module library_;
  decltype(&CreateRovaTimeLineFilePlayer) create_ = nullptr;
};

TEST_P(AudioVideoSyncTest, EachFlashIsShownWithinOneFrameOfItsBeep) {
  std::vector<Sample> samples;
  {
    ComPtr<IRovaTimeLineFilePlayer> player;
    ASSERT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(player->AddFile(0, 0, platform::Utf8ToWide(clip_).c_str(), nullptr, 0), S_OK);
    ASSERT_EQ(player->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(player->CreatePreview(), S_OK);
    const Clock::time_point begin = Clock::now();
    ASSERT_EQ(player->Play(), S_OK);
    // The flash at 1 s, a seek back to frame 20 and a pause there, then
    // the flashes at 1, 2 and 3 s.
    Watch(player.Get(), sound_, begin, 20s, &samples, kFps + kFps / 2);
    ASSERT_EQ(player->SetCurrentFrame(20, 0), S_OK);
    Watch(player.Get(), sound_, begin, 150ms, &samples);
    ASSERT_EQ(player->PlayPause(1), S_OK);
    Watch(player.Get(), sound_, begin, 300ms, &samples);
    ASSERT_EQ(player->PlayPause(1), S_OK);
    Watch(player.Get(), sound_, begin, 40s, &samples, 3 * kFps + kFps / 6);
    EXPECT_EQ(player->Close(), S_OK);
  }
#if defined(__SANITIZE_THREAD__)
  // Under the race detector the pictures are drawn too slowly to keep real
  // time; the play above has still run every thread of the player.
  GTEST_SKIP() << "pictures cannot keep real time under the race detector";
#endif
  ExpectEachFlashWithinOneFrameOfItsBeep(samples, sound_, 4);
}

// Backward at normal speed each frame's sound is played reversed while the
// frame is shown, so the flashes at 3, 2 and 1 s meet their beeps as well.
TEST_P(AudioVideoSyncTest, EachFlashIsShownWithinOneFrameOfItsBeepPlayedBackward) {
  std::vector<Sample> samples;
  {
    ComPtr<IRovaTimeLineFilePlayer> player;
    ASSERT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(player->AddFile(0, 0, platform::Utf8ToWide(clip_).c_str(), nullptr, 0), S_OK);
    ASSERT_EQ(player->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(player->CreatePreview(), S_OK);
    ASSERT_EQ(player->SetCurrentFrame(4 * kFps - 1, 0), S_OK);
    ASSERT_EQ(player->SetPlaySpeed(2), S_OK);
    const Clock::time_point begin = Clock::now();
    ASSERT_EQ(player->Play(), S_OK);
    Watch(player.Get(), sound_, begin, 40s, &samples, kFps - kFps / 6, true);
    EXPECT_EQ(player->Close(), S_OK);
  }
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "pictures cannot keep real time under the race detector";
#endif
  ExpectEachFlashWithinOneFrameOfItsBeep(samples, sound_, 3);
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioVideoSyncTest,
                         ::testing::Values(Container{"Mp4Aac", "clip.mp4", "aac"},
                                           Container{"MovPcm", "clip.mov", "pcm_s16le"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
