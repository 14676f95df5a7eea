#pragma once
// The engine's audio output: the XAudio2 player, else the DirectSound player,
// else the silent player, so that playback runs without any sound device.
// VYRA_AUDIO_OUTPUT=silent refuses both device players.

#include "RovaLogger.h"
#include "RovaPlayer/audio/CDSoundPlayer.h"
#include "RovaPlayer/audio/CXAudioPlayer.h"
#include "RovaPlayer/audio/IAudioPlayer.h"

// How the device players reach the sound device; an empty maker means there
// is no such device.
struct AudioDeviceMakers {
  CXAudioPlayer::VoiceMaker voice;
  CDSoundPlayer::BufferMaker buffer;
};

// The first player that opens; the last failure when none does.
[[nodiscard]] HRESULT CreateAudioOutput(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                        INT bitsPerSample, IRovaLogger* logger, const AudioDeviceMakers& devices);
