/*
 * Keeps one record per written sample, in writing order, and turns the records into a track's
 * sample tables or the run of a movie fragment. Record appends a sample and corrects the duration
 * of the one before it; once times stop rising it only notes that the track is reordered. Update
 * then settles durations and composition offsets, so it has to run after the last Record and
 * before BuildTables and StartTime, which read its results. FragmentRun works from the records
 * alone.
 */
#include "ZemMuxer/mp4muxer/MP4TrackSampleTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

constexpr std::int32_t kH264 = 384;
constexpr std::int32_t kMpeg4Part2 = 20;

}  // namespace

void MP4TrackSampleTable::Init(bool video, std::int32_t streamType, std::uint32_t defaultDuration) {
  video_ = video;
  streamType_ = streamType;
  defaultDuration_ = defaultDuration;
  records_.clear();
  offsets_.clear();
  reordered_ = compositionOffsets_ = ended = false;
  compositionDelta_ = 0;
  lastWrittenSeconds_ = 0;
}

std::uint32_t MP4TrackSampleTable::PictureType(std::span<const std::uint8_t> data, std::int32_t given) const {
  if (given >= 1 && given <= 4) return static_cast<std::uint32_t>(given);
  // With a four-byte start code or length in front, byte 4 is the NAL unit header: 0x65 & 0x1F is
  // 5, an IDR slice, which gives 1. Anything else gives 0, unknown.
  if (streamType_ == kH264 && data.size() > 4) return (data[4] & 0x1F) == 5 ? 1 : 0;
  if (streamType_ == kMpeg4Part2 && data.size() > 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 &&
      data[3] == 0xB6) {
    // The top two bits after the VOP start code hold the coding type, counted from 0: 0x80 gives 2
    // + 1 = 3, a B picture.
    return static_cast<std::uint32_t>(data[4] >> 6) + 1;
  }
  return 0;
}

void MP4TrackSampleTable::Record(std::uint64_t offset, std::span<const std::uint8_t> data, std::int32_t pictureType,
                                 bool key, double presentationSeconds, std::uint32_t timeScale) {
  MP4SampleRecord record{};
  record.offset = offset;
  record.size = static_cast<std::uint32_t>(data.size());
  if (video_) {
    record.pictureType = PictureType(data, pictureType);
    // The key mark counts only while the type is unknown: a sample of type 2 marked as key gets no
    // sync flag.
    if (record.pictureType == 1 || (key && record.pictureType == 0)) {
      record.pictureType = 1;
      record.flags = kSyncSampleFlag;
    }
    if (record.pictureType == 3) compositionOffsets_ = true;
  }
  // Half a tick is added to round to the nearest one. Times past 32 bits stick at the largest
  // value, because converting an out-of-range double is undefined.
  const double ticks = presentationSeconds > 0 ? static_cast<double>(timeScale) * presentationSeconds + 0.5 : 0;
  record.time = ticks < 4294967296.0 ? static_cast<std::uint32_t>(ticks) : UINT32_MAX;
  lastWrittenSeconds_ = std::max(lastWrittenSeconds_, presentationSeconds);
  // Provisional until a later sample arrives. Audio borrows the first record's duration, which is
  // still 0 for the first two samples.
  record.duration = video_ ? defaultDuration_ : records_.empty() ? 0 : records_.front().duration;
  if (!records_.empty()) {
    MP4SampleRecord& previous = records_.back();
    if (video_) {
      // After the first time that does not rise, neighbours in writing order no longer tell the
      // durations, so Update works them out from all the times.
      if (!reordered_) {
        if (record.time > previous.time) {
          previous.duration = record.time - previous.time;
        } else {
          reordered_ = true;
        }
      }
      if (record.time < previous.time) compositionOffsets_ = true;
    } else if (record.time > previous.time) {
      previous.duration = record.time - previous.time;
    }
  }
  records_.push_back(record);
}

void MP4TrackSampleTable::Update() {
  if (reordered_ && records_.size() > 1) {
    std::vector<std::size_t> order(records_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return records_[a].time < records_[b].time; });
    // The record shown last has no successor and keeps the duration Record gave it.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      records_[order[i]].duration = records_[order[i + 1]].time - records_[order[i]].time;
    }
  }
  offsets_.clear();
  compositionDelta_ = 0;
  if (!compositionOffsets_ || records_.empty()) return;
  // Decode times run from the first record's time by the durations.
  std::int64_t decodeTime = records_[0].time;
  offsets_.push_back(0);
  // Times 10, 13, 11, 12 with durations of 1 decode at 10, 11, 12, 13, so the offsets are 0, 2,
  // -1, -1 and the delta ends at -1.
  for (std::size_t k = 1; k < records_.size(); ++k) {
    decodeTime += records_[k - 1].duration;
    const std::int64_t offset = static_cast<std::int64_t>(records_[k].time) - decodeTime;
    offsets_.push_back(offset);
    if (offset < compositionDelta_ && offset >= INT32_MIN) {
#ifndef NDEBUG
      // Every stream with B pictures comes here: a trace for whoever debugs
      // the writer, which a Release build keeps to itself.
      platform::DebugOutput(L"MP4Muxer::UpdateHeader() m_ctts_delta %d -> %d\n", compositionDelta_,
                            static_cast<std::int32_t>(offset));
#endif
      compositionDelta_ = static_cast<std::int32_t>(offset);
    }
  }
}

std::uint32_t MP4TrackSampleTable::StartTime() const {
  if (records_.empty()) return UINT32_MAX;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(records_[0].time) + compositionDelta_);
}

std::uint64_t MP4TrackSampleTable::Duration() const {
  std::uint64_t duration = 0;
  for (const MP4SampleRecord& record : records_) duration += record.duration;
  return duration;
}

std::uint64_t MP4TrackSampleTable::LargestOffset() const {
  std::uint64_t largest = 0;
  for (const MP4SampleRecord& record : records_) largest = std::max(largest, record.offset);
  return largest;
}

void MP4TrackSampleTable::BuildTables(MP4TrackBoxes& boxes, std::uint64_t offsetBase,
                                      bool dropCompositionOffsets) const {
  boxes.timeToSample.clear();
  boxes.compositionOffsets.clear();
  boxes.sampleSizes.clear();
  boxes.chunkOffsets.clear();
  boxes.syncSamples.clear();
  for (std::size_t k = 0; k < records_.size(); ++k) {
    const MP4SampleRecord& record = records_[k];
    boxes.sampleSizes.push_back(record.size);
    boxes.chunkOffsets.push_back(record.offset + offsetBase);
    if ((record.flags & kSyncSampleFlag) != 0) boxes.syncSamples.push_back(static_cast<std::uint32_t>(k + 1));
    const bool last = k + 1 == records_.size();
    std::uint32_t duration = record.duration;
    // The last audio sample may never have got a duration, since only a later sample sets it.
    if (last && duration == 0 && k > 0) duration = records_[k - 1].duration;
    // The last sample always has a run of its own.
    if (!last && !boxes.timeToSample.empty() && boxes.timeToSample.back().delta == duration) {
      ++boxes.timeToSample.back().count;
    } else {
      boxes.timeToSample.push_back({1, duration});
    }
  }
  if (!offsets_.empty() && !dropCompositionOffsets) {
    // The first offset is 0, so raising it leaves just the negated delta. Offsets 0, 2, -1, -1
    // with delta -1 become the runs {1, 1}, {1, 3}, {2, 0}.
    boxes.compositionOffsets.push_back({1, static_cast<std::uint32_t>(-static_cast<std::int64_t>(compositionDelta_))});
    for (std::size_t k = 1; k < offsets_.size(); ++k) {
      const auto offset = static_cast<std::uint32_t>(offsets_[k] - compositionDelta_);
      if (k > 1 && boxes.compositionOffsets.back().offset == offset) {
        ++boxes.compositionOffsets.back().count;
      } else {
        boxes.compositionOffsets.push_back({1, offset});
      }
    }
  }
  boxes.mediaDuration = static_cast<std::uint32_t>(Duration());
  boxes.trackDuration = boxes.mediaDuration;
}

MP4FragmentRun MP4TrackSampleTable::FragmentRun(std::uint32_t trackId) const {
  MP4FragmentRun run{trackId, {}, {}};
  for (std::size_t k = 0; k < records_.size(); ++k) {
    std::uint32_t duration = k + 1 < records_.size() && records_[k + 1].time > records_[k].time
                                 ? records_[k + 1].time - records_[k].time
                                 : records_[k].duration;
    // No later time exists for the last sample, so it repeats the duration before it: times 0,
    // 1600, 3200 give 1600 three times. A lone sample keeps its recorded duration.
    if (k + 1 == records_.size() && k > 0) duration = run.durations.back();
    run.durations.push_back(duration);
    run.sizes.push_back(records_[k].size);
  }
  return run;
}

void MP4TrackSampleTable::StartFragment() {
  // With no records left, the next sample has no predecessor to correct, and audio durations start
  // again from 0.
  records_.clear();
  offsets_.clear();
  reordered_ = compositionOffsets_ = false;
  compositionDelta_ = 0;
}

}  // namespace UMC
