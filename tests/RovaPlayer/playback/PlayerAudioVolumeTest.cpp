/*
 * Checks that PlayerAudioVolume's volume and mute answers agree with what the audio output
 * accepted. The fixture runs a CDSoundPlayer over a fake buffer that stores its level in
 * deviceVolume_, so a test can compare what volume_ reports with what reached the device. Setting
 * refuse_ makes later level changes fail, and clearing raw_ takes the output away from volume_.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RovaPlayer/audio/CDSoundPlayer.h"
#include "RovaPlayer/playback/PlayerAudioVolume.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// A looping buffer that only keeps its volume, as the device would, or
// refuses to change it while refuse is set.
class VolumeOnlyBuffer final : public platform::audio::LoopingBuffer {
 public:
  VolumeOnlyBuffer(LONG* volume, const bool* refuse) : volume_(volume), refuse_(refuse) {}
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
  HRESULT SetVolume(LONG value) override {
    // Refusing before the store leaves the last accepted level in place for the test to read.
    if (*refuse_) return E_FAIL;
    *volume_ = value;
    return S_OK;
  }
  HRESULT GetVolume(LONG* value) override {
    *value = *volume_;
    return S_OK;
  }

 private:
  // Both point into the fixture, so a test can read the level and switch refusal while the player
  // owns the buffer.
  LONG* const volume_;
  const bool* const refuse_;
};

class PlayerAudioVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CDSoundPlayer::Create(output_.ReleaseAndGetAddressOf(), 1, 2, 48000, 16,
                                    [this](INT, INT, INT, DWORD, std::unique_ptr<platform::audio::LoopingBuffer>* out) {
                                      *out = std::make_unique<VolumeOnlyBuffer>(&deviceVolume_, &refuse_);
                                      return S_OK;
                                    }),
              S_OK);
    raw_ = output_.Get();
    // Comes after raw_ is set, because volume_ reaches the output only through that pointer.
    volume_.Adopt();
  }

  // This and refuse_ are declared before output_, so they are destroyed after it and the buffer's
  // pointers stay valid.
  LONG deviceVolume_ = 0;
  bool refuse_ = false;
  ComPtr<IAudioPlayer> output_;
  IAudioPlayer* raw_ = nullptr;
  PlayerAudioVolume volume_{&raw_};
};

TEST_F(PlayerAudioVolumeTest, MuteKeepsTheVolumeForUnmute) {
  EXPECT_EQ(volume_.GetVolume(), 100);
  EXPECT_EQ(volume_.SetMute(1), S_OK);
  EXPECT_EQ(deviceVolume_, -10000);
  EXPECT_EQ(volume_.SetVolume(30), S_OK);
  // A volume set while muted is kept but not heard: 30 reaches the device only at the unmute
  // below.
  EXPECT_EQ(deviceVolume_, -10000);
  EXPECT_EQ(volume_.GetVolume(), 30);
  EXPECT_EQ(volume_.GetMute(), 1);
  EXPECT_EQ(volume_.SetMute(0), S_OK);
  EXPECT_EQ(deviceVolume_, CDSoundPlayer::VolumeFromPercent(30));
  EXPECT_EQ(volume_.GetVolume(), 30);
}

TEST_F(PlayerAudioVolumeTest, TheVolumeKeptIsTheOneTheOutputUses) {
  EXPECT_EQ(volume_.SetVolume(250), S_OK);
  // 250 is limited to 100, and the limited value is the one kept.
  EXPECT_EQ(volume_.GetVolume(), 100);
  EXPECT_EQ(volume_.SetVolume(0), S_OK);
  EXPECT_EQ(volume_.GetVolume(), 0);
}

TEST_F(PlayerAudioVolumeTest, AChangeTheOutputRefusesFailsAndIsNotTakenAsMade) {
  refuse_ = true;
  EXPECT_EQ(volume_.SetMute(1), E_FAIL);
  EXPECT_EQ(volume_.GetMute(), 0);
  EXPECT_EQ(volume_.SetVolume(30), E_FAIL);
  EXPECT_EQ(volume_.GetVolume(), 100);

  refuse_ = false;
  ASSERT_EQ(volume_.SetMute(1), S_OK);
  refuse_ = true;
  EXPECT_EQ(volume_.SetMute(0), E_FAIL);
  // The refused unmute leaves the mute from the accepted call in force.
  EXPECT_EQ(volume_.GetMute(), 1);
  EXPECT_EQ(deviceVolume_, -10000);
}

TEST_F(PlayerAudioVolumeTest, WithoutAnOutputTheDefaultsAnswer) {
  // Only the borrowed pointer is cleared; output_ still holds the player.
  raw_ = nullptr;
  EXPECT_EQ(volume_.SetVolume(30), E_FAIL);
  EXPECT_EQ(volume_.SetMute(1), E_FAIL);
  EXPECT_EQ(volume_.GetVolume(), 100);
  EXPECT_EQ(volume_.GetMute(), 0);
}

}  // namespace
