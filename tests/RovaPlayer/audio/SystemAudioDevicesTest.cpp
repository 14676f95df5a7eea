#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RovaPlayer/audio/CDSoundPlayer.h"
#include "RovaPlayer/audio/CXAudioPlayer.h"
#include "RovaPlayer/audio/SystemAudioDevices.h"
#include "platform/audio/SdlSourceVoice.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

constexpr INT kRate = 48000;
constexpr INT kFrameSamples = 1600;

// The sound driver for one test; SDL reads it when the device opens.
class AudioDriver {
 public:
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

enum class Kind { Voice, Buffer };

HRESULT MakePlayer(Kind kind, IRovaLogger* logger, IAudioPlayer** out) {
  const AudioDeviceMakers devices = SystemAudioDevices(logger);
  if (kind == Kind::Voice) return CXAudioPlayer::Create(out, 64, 2, kRate, 16, logger, devices.voice);
  return CDSoundPlayer::Create(out, 64, 2, kRate, 16, devices.buffer);
}

// A tone of stereo samples that are never 0, so silence around it stands
// apart, and that differ from one instant to the next, so a repeat or a gap
// shows.
std::vector<std::int16_t> Tone(INT frames) {
  std::vector<std::int16_t> samples;
  for (INT i = 0; i < frames * kFrameSamples; ++i) {
    const auto value = static_cast<std::int16_t>(1 + i % 30000);
    samples.push_back(value);
    samples.push_back(static_cast<std::int16_t>(-value));
  }
  return samples;
}

ComPtr<IRovaAudioFrame> FrameOf(const std::int16_t* samples) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetChannels(2);
  format->SetSamplesPerSec(kRate);
  format->SetBitsPerSample(16);
  ComPtr<IRovaAudioFrame> frame;
  EXPECT_EQ(CreateRovaAudioFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  EXPECT_EQ(frame->SetSampleCount(kFrameSamples), S_OK);
  std::memcpy(frame->GetDataPointer(), samples, kFrameSamples * 4);
  return frame;
}

// Pushes the tone frame by frame, plays, and waits until every frame counts
// as played; the count never passes the frames pushed.
void PlayTone(IAudioPlayer* player, const std::vector<std::int16_t>& tone, INT frames) {
  ASSERT_EQ(player->StartMonitor(), S_OK);
  for (INT i = 0; i < frames; ++i)
    ASSERT_EQ(player->PushFrame(FrameOf(tone.data() + i * kFrameSamples * 2).Get(), 1), S_OK);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(player->Play(0), S_OK);
  while (player->GetPlayedFrameCount() < frames &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    ASSERT_LE(player->GetPlayedFrameCount(), frames);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(player->GetPlayedFrameCount(), frames);
  // The device takes sound in real time: the frames cannot have played
  // sooner than they last, less the one period the device holds.
  EXPECT_GE(elapsed, std::chrono::milliseconds(frames * kFrameSamples * 1000 / kRate - 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(player->GetPlayedFrameCount(), frames);
  EXPECT_EQ(player->StopMonitor(), S_OK);
}

class SystemAudioDevicesTest : public ::testing::TestWithParam<Kind> {};

TEST_P(SystemAudioDevicesTest, OverTheNullDeviceThePlayedCountReachesThePushedCountAndStops) {
  const AudioDriver driver("dummy");
  auto logger = RecordingLogger::Create();
  ComPtr<IAudioPlayer> player;
  ASSERT_EQ(MakePlayer(GetParam(), logger.Get(), player.ReleaseAndGetAddressOf()), S_OK);
  PlayTone(player.Get(), Tone(12), 12);
  EXPECT_TRUE(logger->Lines().empty());
}

TEST_P(SystemAudioDevicesTest, TheDeviceWritesThePushedSamplesInOrderWithoutGapOrRepeat) {
  const TemporaryFolder folder;
  const AudioDriver driver("disk");
  const std::string file = folder.File("device.raw").string();
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const std::vector<std::int16_t> tone = Tone(12);
  {
    ComPtr<IAudioPlayer> player;
    ASSERT_EQ(MakePlayer(GetParam(), nullptr, player.ReleaseAndGetAddressOf()), S_OK);
    PlayTone(player.Get(), tone, 12);
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> written(bytes.size() / 2);
  std::memcpy(written.data(), bytes.data(), written.size() * 2);
  // Silence before the tone and after it; the tone itself exactly.
  const auto first = std::find_if(written.begin(), written.end(), [](std::int16_t s) { return s != 0; });
  ASSERT_NE(first, written.end());
  const auto last = std::find_if(written.rbegin(), written.rend(), [](std::int16_t s) { return s != 0; }).base();
  EXPECT_EQ(std::vector<std::int16_t>(first, last), tone);
}

// Notes when each buffer's end is told.
class EndTimes final : public platform::audio::SourceVoiceCallback {
 public:
  void OnBufferStart(void*) override {}
  void OnBufferEnd(void*) override {
    std::lock_guard hold(lock_);
    ends_.push_back(std::chrono::steady_clock::now());
  }
  std::vector<std::chrono::steady_clock::time_point> Ends() {
    std::lock_guard hold(lock_);
    return ends_;
  }

 private:
  std::mutex lock_;
  std::vector<std::chrono::steady_clock::time_point> ends_;
};

// The sound of a picture at 60 frames a second ends in a pass of the device
// of its own: two ends told in one pass would let two pictures through at
// once, the first replaced before any paint could show it. Ends told in one
// pass lie microseconds apart, passes a period of the device.
TEST(SystemAudioDevicesTest, TheEndsOfSixtiethOfASecondBuffersAreToldInPassesOfTheirOwn) {
  const AudioDriver driver("dummy");
  constexpr INT kSixtieth = kRate / 60;
  constexpr int kBuffers = 12;
  const std::vector<std::int16_t> tone(static_cast<size_t>(kBuffers) * kSixtieth * 2, 1);
  EndTimes callback;
  std::unique_ptr<platform::audio::SourceVoice> voice;
  ASSERT_EQ(platform::audio::SdlSourceVoice::Create(2, kRate, 16, &callback, &voice, nullptr), S_OK);
  for (int i = 0; i < kBuffers; ++i) {
    platform::audio::VoiceBuffer buffer;
    buffer.bytes = kSixtieth * 4;
    buffer.data = reinterpret_cast<const BYTE*>(tone.data() + static_cast<size_t>(i) * kSixtieth * 2);
    ASSERT_EQ(voice->SubmitSourceBuffer(buffer), S_OK);
  }
  ASSERT_EQ(voice->Start(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return voice->GetBuffersQueued() == 0; }));
  voice.reset();
  const auto ends = callback.Ends();
  ASSERT_EQ(ends.size(), static_cast<size_t>(kBuffers));
  for (size_t i = 1; i < ends.size(); ++i)
    EXPECT_GE(ends[i] - ends[i - 1], std::chrono::milliseconds(5)) << "the ends of buffers " << i - 1 << " and " << i;
}

TEST(SystemAudioDevicesTest, ADeviceThatDoesNotOpenFailsItsPlayerWithTheReasonLogged) {
  const AudioDriver driver("no-such-driver");
  auto logger = RecordingLogger::Create();
  for (const Kind kind : {Kind::Voice, Kind::Buffer}) {
    ComPtr<IAudioPlayer> player;
    EXPECT_EQ(MakePlayer(kind, logger.Get(), player.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_FALSE(player);
  }
  EXPECT_EQ(logger->Lines().size(), 2u);
}

TEST(SystemAudioDevicesTest, WithoutADeviceTheOutputFallsBackToTheSilentPlayer) {
  const AudioDriver driver("no-such-driver");
  ComPtr<IAudioPlayer> player;
  ASSERT_EQ(CreateAudioOutput(player.ReleaseAndGetAddressOf(), 64, 2, kRate, 16, nullptr, SystemAudioDevices(nullptr)),
            S_OK);
  // The silent player answers 0 until its volume is set.
  EXPECT_EQ(player->GetVolume(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, SystemAudioDevicesTest, ::testing::Values(Kind::Voice, Kind::Buffer),
                         [](const auto& test) { return test.param == Kind::Voice ? "Voice" : "Buffer"; });

}  // namespace
