#pragma once
// What the encode process reads of a preset's audio: the level, the channel
// map, the fades and the playback speed, each only when the preset answers
// the face that holds it.

#include <optional>

#include "RovaReaderControls.h"
#include "TeskDBEncoderSetting.h"
#include "common/log/TeskLog.h"

struct PresetAudioSettings {
  INT level = 0;  // dB x 10
  std::optional<AUDIO_CHANNEL_MAP> channelMap;
  std::optional<_TeskEncodeAudioFadeInfo> fade;
};

// Logs the level and the map's mode as they are read.
PresetAudioSettings ReadPresetAudio(ITeskDBEncoderSetting* preset, const CTeskLog& log);

// The preset's playback speed in percent (100 without one), logged; a rate
// below 1 would never end a section and is taken as 100.
INT ReadPlaybackSpeed(ITeskDBEncoderSetting* preset, const CTeskLog& log);
