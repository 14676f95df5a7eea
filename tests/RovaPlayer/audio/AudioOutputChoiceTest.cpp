/*
 * Checks which player CreateAudioOutput settles on when audio devices are missing or switched off.
 * Fake device makers either hand out a silent device or refuse, and the volume that the resulting
 * player reports shows which one was chosen. The order is voice, then looping buffer, then the
 * player without a device, and each refusal adds a line to the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "RovaPlayer/audio/AudioOutputChoice.h"
#include "RovaPlayer/audio/CDummyAudioPlayer.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// Accepts everything and plays nothing. Its volume of 1.0 is what the player reports as 100.
class SilentVoice final : public platform::audio::SourceVoice {
 public:
  HRESULT Start() override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT SubmitSourceBuffer(const platform::audio::VoiceBuffer&) override { return S_OK; }
  UINT GetBuffersQueued() override { return 0; }
  HRESULT SetVolume(float) override { return S_OK; }
  float GetVolume() override { return 1.0f; }
};

// Its volume of -602 hundredths of a decibel is about half amplitude, which the player reports as
// 50. Position and Lock fail, which does not keep the player from being created.
class SilentBuffer final : public platform::audio::LoopingBuffer {
 public:
  DWORD GetSize() override { return 0; }
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return E_FAIL; }
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return E_FAIL; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return S_OK; }
  HRESULT Play(DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT GetStatus(DWORD* status) override {
    *status = 0;
    return S_OK;
  }
  HRESULT SetVolume(LONG) override { return S_OK; }
  HRESULT GetVolume(LONG* value) override {
    *value = -602;
    return S_OK;
  }
};

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0x88890004);

// The flags are captured by value, because the makers outlive this call. A refusing maker leaves
// its output untouched.
AudioDeviceMakers Makers(bool voice, bool buffer) {
  AudioDeviceMakers makers;
  makers.voice = [voice](INT, INT, INT, platform::audio::SourceVoiceCallback*,
                         std::unique_ptr<platform::audio::SourceVoice>* out) {
    if (!voice) return kNoDevice;
    *out = std::make_unique<SilentVoice>();
    return S_OK;
  };
  makers.buffer = [buffer](INT, INT, INT, DWORD, std::unique_ptr<platform::audio::LoopingBuffer>* out) {
    if (!buffer) return kNoDevice;
    *out = std::make_unique<SilentBuffer>();
    return S_OK;
  };
  return makers;
}

// Each player tells itself apart by its volume: the voice answers 100, the
// looping buffer 50 and the silent player 0.
TEST(AudioOutputChoiceTest, TakesTheFirstPlayerThatOpens) {
  struct Case {
    bool voice;
    bool buffer;
    INT volume;
    size_t errors;
  };
  // In the last case both devices refuse. Creation still succeeds, with the silent player and two
  // logged errors.
  for (const Case c : {Case{true, true, 100, 0}, Case{false, true, 50, 1}, Case{false, false, 0, 2}}) {
    auto logger = RecordingLogger::Create();
    ComPtr<IAudioPlayer> player;
    ASSERT_EQ(
        CreateAudioOutput(player.ReleaseAndGetAddressOf(), 64, 2, 48000, 16, logger.Get(), Makers(c.voice, c.buffer)),
        S_OK);
    EXPECT_EQ(player->GetVolume(), c.volume);
    EXPECT_EQ(player->GetCapacity(), 64);
    EXPECT_EQ(logger->Lines().size(), c.errors);
  }
}

TEST(AudioOutputChoiceTest, TheSilentSettingRefusesBothDevices) {
  ASSERT_EQ(setenv("VYRA_AUDIO_OUTPUT", "silent", 1), 0);
  ComPtr<IAudioPlayer> player;
  // Both makers would succeed, so a volume of 0 can only come from the setting.
  const HRESULT hr = CreateAudioOutput(player.ReleaseAndGetAddressOf(), 64, 2, 48000, 16, nullptr, Makers(true, true));
  // Cleared before the result is asserted: a failed ASSERT leaves the test at once, and the
  // variable would stay set for later tests in the same process.
  unsetenv("VYRA_AUDIO_OUTPUT");
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(player->GetVolume(), 0);
}

}  // namespace
