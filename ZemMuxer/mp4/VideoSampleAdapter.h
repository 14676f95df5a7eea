#pragma once
// Turns the video access units a producer hands over into MP4 samples, and
// finds the track's decoder configuration. H.264 arrives in byte-stream
// form: every unit becomes a 4-byte length and the unit, parameter sets go
// to the store that avcC is made of (and into the samples as well once a
// stored set has changed, so that a decoder always has the set in force).
// MPEG-4 part 2 carries its configuration in front of the first picture;
// any other video hands it over as its first sample. Not locked: the
// muxer's writer thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "common/media/MediaData.h"

namespace UMC {

class VideoSampleAdapter {
 public:
  static constexpr std::size_t kMaxSequenceParameterSets = 32;
  static constexpr std::size_t kMaxPictureParameterSets = 256;

  // streamType: 384 H.264, 20 MPEG-4 part 2, others as given;
  // configurationsReady: the producer hands over the decoder configuration
  // as the first sample.
  Status Init(std::int32_t streamType, bool configurationsReady);
  // Adapts the sample; afterwards sample may point at this adapter's
  // conversion buffer. UMC_ERR_INVALID_PARAMS for an H.264 sample that
  // holds no unit or a parameter set whose id cannot be read or is out of
  // range (logged once per stream); the sample is then left as it was.
  // UMC_ERR_ALLOC when the conversion buffer cannot grow.
  Status AdjustVideoData(MediaData*& sample);

  bool ConfigurationPending() const { return configurationPending_; }
  const std::vector<std::uint8_t>& Configuration() const { return configuration_; }
  // In arrival order, each with its NAL header byte and without start code.
  const std::vector<std::vector<std::uint8_t>>& SequenceParameterSets() const { return sequenceSets_; }
  const std::vector<std::vector<std::uint8_t>>& PictureParameterSets() const { return pictureSets_; }

 private:
  struct StoredSet {
    std::uint32_t id;
    std::vector<std::uint8_t> bytes;
  };

  Status AdjustH264(MediaData*& sample);
  void AdjustConfiguration(MediaData& sample);
  // Stores a parameter set; true when a set of the same id but other bytes
  // was stored before.
  [[nodiscard]] bool Store(std::vector<StoredSet>& stored, std::vector<std::vector<std::uint8_t>>& sets,
                           std::size_t limit, std::uint32_t id, std::span<const std::uint8_t> unit);
  void Append(std::span<const std::uint8_t> unit);
  Status Refuse(const wchar_t* what, double time);

  std::int32_t streamType_ = 0;
  bool configurationsReady_ = false;
  bool configurationPending_ = true;
  std::vector<std::uint8_t> configuration_;

  // The converted sample, over convertedBytes_.
  MediaData converted_;
  std::vector<std::uint8_t> convertedBytes_;
  std::vector<StoredSet> storedSequenceSets_;
  std::vector<StoredSet> storedPictureSets_;
  std::vector<std::vector<std::uint8_t>> sequenceSets_;
  std::vector<std::vector<std::uint8_t>> pictureSets_;
  std::vector<std::uint8_t> lastSequenceSet_;
  bool parameterSetsInBand_ = false;
  bool refusalLogged_ = false;
};

}  // namespace UMC
