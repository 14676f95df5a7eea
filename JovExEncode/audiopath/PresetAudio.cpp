/*
 * Gathers a preset's audio options by asking it for one optional interface after another. An
 * interface that is absent, fails or gives a null pointer leaves that option at its default, so
 * reading never fails as a whole. Playback speed is read on its own in the same way.
 */
#include "JovExEncode/audiopath/PresetAudio.h"

#include <algorithm>

#include "platform/com/ComPtr.h"

PresetAudioSettings ReadPresetAudio(ITeskDBEncoderSetting* preset, const CTeskLog& log) {
  PresetAudioSettings settings;
  if (const auto face = platform::QueryAs<ITeskDBEncoderSetting2>(preset)) {
    INT* level = nullptr;
    if (SUCCEEDED(face->GetAudioLevel(&level)) && level) {
      settings.level = *level;
      log.Info(L"encode preset audio level db(x10) : %d", settings.level);
    }
  }
  if (const auto face = platform::QueryAs<ITeskDBEncoderSetting4>(preset)) {
    _TeskEncodeAudioChannelMappingInfo* mapping = nullptr;
    if (SUCCEEDED(face->GetAudioChannelMapping(&mapping)) && mapping) {
      AUDIO_CHANNEL_MAP map{mapping->use_audio_channel_mapping, mapping->channel_count, {}};
      // Copies the whole source_channels array whatever channel_count says, so sourceBits must be
      // at least as long.
      std::copy(std::begin(mapping->source_channels), std::end(mapping->source_channels), std::begin(map.sourceBits));
      settings.channelMap = map;
      log.Info(L"encode preset audio mapping enable : %d", map.mode);
    }
  }
  if (const auto face = platform::QueryAs<ITeskDBEncoderSetting6>(preset)) {
    _TeskEncodeAudioFadeInfo* fade = nullptr;
    if (SUCCEEDED(face->GetAudioFade(&fade)) && fade) settings.fade = *fade;
  }
  return settings;
}

INT ReadPlaybackSpeed(ITeskDBEncoderSetting* preset, const CTeskLog& log) {
  const auto face = platform::QueryAs<ITeskDBEncoderSetting10>(preset);
  INT speed = 100;
  if (!face || FAILED(face->GetPlaybackSpeedRate(&speed))) return 100;
  log.Info(L"encode playback speed rate : %d", speed);
  // The log line above shows the preset's own value: a rate of 0 is logged as 0 but returned as
  // 100.
  return speed < 1 ? 100 : speed;
}
