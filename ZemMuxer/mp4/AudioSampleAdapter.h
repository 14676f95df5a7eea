#pragma once
// Turns the AAC access units a producer hands over into MP4 samples: ADTS
// headers are taken out in place (several frames in one unit become one
// sample of raw frames) and the first unit's last header gives the track's
// AudioSpecificConfig and the values of its sample entry. Other audio
// passes unchanged. Not locked: the muxer's writer thread only.

#include <cstdint>
#include <vector>

#include "common/media/MediaData.h"

namespace UMC {

class AudioSampleAdapter {
 public:
  // The stream type flag of AAC in the audio description.
  static constexpr std::int32_t kAacStreamType = 0x800;

  // configurationsReady: the producer hands over the decoder configuration
  // as the first sample, and units carry no ADTS headers.
  Status Init(std::int32_t streamType, bool configurationsReady);
  // UMC_ERR_INVALID_PARAMS when a header lies (its frame length shorter
  // than itself, a sampling-frequency index without a rate): the sample
  // keeps the frames before it and loses the rest; logged once per stream.
  Status AdjustAudioData(MediaData& sample);

  bool ConfigurationPending() const { return configurationPending_; }
  const std::vector<std::uint8_t>& Configuration() const { return configuration_; }
  // The sample entry's values from the ADTS header, once the configuration
  // was built from one; 0 before.
  std::int32_t Channels() const { return channels_; }
  std::int32_t SampleSize() const { return sampleSize_; }
  std::int32_t SamplingRate() const { return samplingRate_; }

 private:
  struct AdtsHeader {
    std::uint32_t id = 0;
    std::uint32_t profile = 0;
    std::uint32_t samplingIndex = 0;
    std::uint32_t channelConfiguration = 0;
    std::uint32_t frameLength = 0;
    std::uint32_t length = 0;  // 7, or 9 with a CRC
  };

  Status StripAdts(MediaData& sample, AdtsHeader& last, bool& headerRead);
  void BuildConfiguration(const AdtsHeader& header);
  Status Report(const wchar_t* text, const std::uint8_t* bytes, std::size_t available, std::size_t cut);

  std::int32_t streamType_ = 0;
  bool configurationsReady_ = false;
  bool configurationPending_ = true;
  std::vector<std::uint8_t> configuration_;
  std::int32_t channels_ = 0;
  std::int32_t sampleSize_ = 0;
  std::int32_t samplingRate_ = 0;
  bool illegalHeaderLogged_ = false;
  bool tailCutLogged_ = false;
};

}  // namespace UMC
