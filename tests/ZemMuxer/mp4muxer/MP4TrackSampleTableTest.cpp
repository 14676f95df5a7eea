/*
 * Records samples in a MP4TrackSampleTable and checks the tables that come out: durations,
 * composition offsets, sync samples and chunk offsets. Tables makes the calls in the order Init,
 * Record for each sample in decode order, Update, BuildTables. Deltas and Offsets expand the
 * run-length entries to one value for each sample, so that expectations can be read by sample.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZemMuxer/mp4muxer/MP4TrackSampleTable.h"

namespace {

using UMC::MP4TrackBoxes;
using UMC::MP4TrackSampleTable;

constexpr std::uint32_t kScale = 90000;

struct Sample {
  double seconds;
  std::int32_t type;
};

MP4TrackBoxes Tables(const std::vector<Sample>& samples, bool video, bool dropOffsets = false) {
  MP4TrackSampleTable table;
  // At a scale of 90000, 3600 ticks are 0.04 s, one picture at 25 a second.
  table.Init(video, 384, 3600);
  // The 10-byte samples lie end to end from offset 100, which gives chunk offsets of 100, 110, 120
  // and so on.
  std::uint64_t offset = 100;
  const std::vector<std::uint8_t> data(10, 0);
  for (const Sample& sample : samples) {
    table.Record(offset, data, sample.type, false, sample.seconds, kScale);
    offset += data.size();
  }
  table.Update();
  MP4TrackBoxes boxes;
  table.BuildTables(boxes, 0, dropOffsets);
  return boxes;
}

std::vector<std::uint32_t> Deltas(const MP4TrackBoxes& boxes) {
  std::vector<std::uint32_t> deltas;
  for (const auto& run : boxes.timeToSample) deltas.insert(deltas.end(), run.count, run.delta);
  return deltas;
}

std::vector<std::int64_t> Offsets(const MP4TrackBoxes& boxes) {
  std::vector<std::int64_t> offsets;
  for (const auto& run : boxes.compositionOffsets) offsets.insert(offsets.end(), run.count, run.offset);
  return offsets;
}

TEST(MP4TrackSampleTable, GivesBPicturesNonNegativeCompositionOffsets) {
  // Decode order I P B B P B B with presentation times 0 3 1 2 6 4 5 (frames of 0.04 s).
  const std::vector<Sample> samples = {{0.00, 1}, {0.12, 2}, {0.04, 3}, {0.08, 3}, {0.24, 2}, {0.16, 3}, {0.20, 3}};
  const MP4TrackBoxes boxes = Tables(samples, true);
  EXPECT_EQ(Deltas(boxes), std::vector<std::uint32_t>(7, 3600));
  ASSERT_FALSE(boxes.compositionOffsets.empty());
  // Decode times 0, 3600, ...; presentation minus decode: 0 7200 -3600 -3600 7200 -3600 -3600,
  // raised by 3600 so that none is negative; the first entry is {1, 3600}.
  EXPECT_EQ(boxes.compositionOffsets.front().count, 1u);
  EXPECT_EQ(boxes.compositionOffsets.front().offset, 3600u);
  EXPECT_EQ(Offsets(boxes), (std::vector<std::int64_t>{3600, 10800, 0, 0, 10800, 0, 0}));
  EXPECT_EQ(boxes.syncSamples, std::vector<std::uint32_t>{1});
  EXPECT_TRUE(Tables(samples, true, true).compositionOffsets.empty());
}

TEST(MP4TrackSampleTable, KeepsTheLastSampleInARunOfItsOwn) {
  const MP4TrackBoxes boxes = Tables({{0, 1}, {0.04, 2}, {0.08, 2}, {0.12, 2}}, true);
  // The four durations are equal and could form one run of 4, but the table must hold a run of 3
  // and a run of 1.
  ASSERT_EQ(boxes.timeToSample.size(), 2u);
  EXPECT_EQ(boxes.timeToSample[0].count, 3u);
  EXPECT_EQ(boxes.timeToSample[1].count, 1u);
  EXPECT_EQ(boxes.timeToSample[1].delta, 3600u);
  EXPECT_TRUE(boxes.compositionOffsets.empty());
}

TEST(MP4TrackSampleTable, EqualTimesCountAsReordered) {
  // Two pictures at the same time: durations come from the sorted times.
  const MP4TrackBoxes boxes = Tables({{0, 1}, {0.04, 2}, {0.04, 2}, {0.08, 2}}, true);
  // The sorted times 0, 3600, 3600 and 7200 have the differences 3600, 0 and 3600; the last sample
  // has no successor and gets 3600.
  EXPECT_EQ(Deltas(boxes), (std::vector<std::uint32_t>{3600, 0, 3600, 3600}));
}

TEST(MP4TrackSampleTable, AudioDurationsFollowTheTimes) {
  const MP4TrackBoxes boxes = Tables({{0, 0}, {1024.0 / 48000, 0}, {2048.0 / 48000, 0}}, false);
  // 1024 / 48000 s times 90000 is 1920 ticks. The last sample also gets 1920, not the 3600 given
  // to Init.
  EXPECT_EQ(Deltas(boxes), (std::vector<std::uint32_t>{1920, 1920, 1920}));
  EXPECT_TRUE(boxes.syncSamples.empty());
  EXPECT_EQ(boxes.chunkOffsets, (std::vector<std::uint64_t>{100, 110, 120}));
}

}  // namespace
