#pragma once
// One track's samples as written: where each lies, its time, duration, size
// and picture type; and the sample tables of the track's boxes made from
// them once the file ends. Grows geometrically; not locked (the muxer's
// lock guards it).

#include <cstdint>
#include <span>
#include <vector>

#include "ZemMuxer/mp4/Mp4Boxes.h"

namespace UMC {

struct MP4SampleRecord {
  std::uint64_t offset;
  std::uint32_t time;  // presentation time in track units
  std::uint32_t duration;
  std::uint32_t size;
  std::uint32_t pictureType;
  std::uint32_t flags;  // kSyncSampleFlag
};

constexpr std::uint32_t kSyncSampleFlag = 0x4;

class MP4TrackSampleTable {
 public:
  // streamType: the description's (384 H.264, 20 MPEG-4 part 2);
  // defaultDuration: a video sample's duration until the next one shows it.
  void Init(bool video, std::int32_t streamType, std::uint32_t defaultDuration);

  // Records a written sample: its data (for the picture type when the
  // sample carries none), its type and key mark, its presentation time.
  void Record(std::uint64_t offset, std::span<const std::uint8_t> data, std::int32_t pictureType, bool key,
              double presentationSeconds, std::uint32_t timeScale);

  // The header update: presentation order durations for a reordered track,
  // and the composition offsets.
  void Update();
  // The first presentation time shifted by the composition delta;
  // UINT32_MAX without samples.
  std::uint32_t StartTime() const;
  std::uint64_t Duration() const;
  // How much the composition offsets are raised to keep them non-negative.
  std::uint32_t CompositionShift() const {
    return static_cast<std::uint32_t>(-static_cast<std::int64_t>(compositionDelta_));
  }
  bool Empty() const { return records_.empty(); }
  std::uint64_t LargestOffset() const;
  double LastWrittenSeconds() const { return lastWrittenSeconds_; }

  // The samples so far as one run of a movie fragment, and a fresh start
  // for the next fragment (times and end of track stay).
  MP4FragmentRun FragmentRun(std::uint32_t trackId) const;
  void StartFragment();
  std::size_t Count() const { return records_.size(); }

  // stts, ctts (unless dropped), stsz, chunk offsets + base, stss.
  void BuildTables(MP4TrackBoxes& boxes, std::uint64_t offsetBase, bool dropCompositionOffsets) const;

  bool ended = false;

 private:
  std::uint32_t PictureType(std::span<const std::uint8_t> data, std::int32_t given) const;

  bool video_ = false;
  std::int32_t streamType_ = 0;
  std::uint32_t defaultDuration_ = 0;
  std::vector<MP4SampleRecord> records_;
  bool reordered_ = false;
  bool compositionOffsets_ = false;
  std::int32_t compositionDelta_ = 0;  // zero or negative
  std::vector<std::int64_t> offsets_;  // presentation minus decode time, per record
  double lastWrittenSeconds_ = 0;
};

}  // namespace UMC
