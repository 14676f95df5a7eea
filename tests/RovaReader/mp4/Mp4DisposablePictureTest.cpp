// Which samples a target search may leave undecoded: H.264 samples whose
// every slice has nal_ref_idc 0, and HEVC samples whose every slice is a
// sub-layer non-reference picture of the stream's highest sub-layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "RovaReader/mp4/DisposablePicture.h"

namespace {

using Units = std::vector<std::uint8_t>;

// A sample of Annex B units, each a header byte and two payload bytes.
Units Sample(std::initializer_list<std::uint8_t> headers) {
  Units sample;
  for (const std::uint8_t header : headers) sample.insert(sample.end(), {0, 0, 0, 1, header, 0x88, 0x84});
  return sample;
}

struct DisposableCase {
  const char* name;
  Units sample;
  bool disposable;
};

TEST(Mp4DisposablePictureTest, OnlySamplesWhoseSlicesAreAllUnreferencedAreDisposable) {
  const DisposableCase cases[] = {
      {"UnreferencedSlice", Sample({0x01}), true},
      {"UnreferencedSliceAfterSeiAndDelimiter", Sample({0x09, 0x06, 0x01}), true},
      {"TwoUnreferencedSlices", Sample({0x01, 0x01}), true},
      {"UnreferencedPartitionA", Sample({0x02}), true},
      {"ReferencedSlice", Sample({0x21}), false},
      {"HighestReferenceIdc", Sample({0x61}), false},
      {"IdrSlice", Sample({0x65}), false},
      {"OneOfTwoSlicesReferenced", Sample({0x01, 0x41}), false},
      {"ParameterSetsOnly", Sample({0x67, 0x68}), false},
      {"Empty", {}, false},
      // A referenced parameter set before an unreferenced slice says nothing
      // about the picture.
      {"ReferencedSpsBeforeUnreferencedSlice", Sample({0x67, 0x68, 0x01}), true},
  };
  for (const DisposableCase& test : cases) {
    EXPECT_EQ(IsDisposableH264Sample(test.sample), test.disposable) << test.name;
  }
}

// HEVC units of a sample: each a two-byte header (type, TemporalId) and two
// payload bytes.
struct HevcUnit {
  std::uint8_t type;
  int temporalId;
};

Units HevcSample(std::initializer_list<HevcUnit> units) {
  Units sample;
  for (const HevcUnit& unit : units)
    sample.insert(sample.end(), {0, 0, 0, 1, static_cast<std::uint8_t>(unit.type << 1),
                                 static_cast<std::uint8_t>(unit.temporalId + 1), 0xAF, 0x84});
  return sample;
}

TEST(Mp4DisposablePictureTest, OnlyHevcSamplesOfTheHighestSubLayersNonReferencePicturesAreDisposable) {
  struct Case {
    const char* name;
    Units sample;
    int highestTemporalId;
    bool disposable;
  };
  constexpr std::uint8_t kTrailN = 0, kTrailR = 1, kTsaN = 2, kRadlN = 6, kRaslN = 8, kReservedN14 = 14;
  constexpr std::uint8_t kIdr = 19, kCra = 21, kVps = 32, kSps = 33, kPps = 34, kSei = 39;
  const Case cases[] = {
      {"TrailingNonReference", HevcSample({{kTrailN, 0}}), 0, true},
      {"AfterParameterSetsAndSei", HevcSample({{kVps, 0}, {kSps, 0}, {kPps, 0}, {kSei, 0}, {kTrailN, 0}}), 0, true},
      {"EveryNonReferenceKind", HevcSample({{kTsaN, 0}, {kRadlN, 0}, {kRaslN, 0}, {kReservedN14, 0}}), 0, true},
      {"TrailingReference", HevcSample({{kTrailR, 0}}), 0, false},
      {"Idr", HevcSample({{kIdr, 0}}), 0, false},
      {"Cra", HevcSample({{kCra, 0}}), 0, false},
      {"OneOfTwoSlicesReference", HevcSample({{kTrailN, 0}, {kTrailR, 0}}), 0, false},
      // A lower sub-layer's non-reference picture may be referenced from above.
      {"LowerSubLayer", HevcSample({{kTrailN, 0}}), 1, false},
      {"HighestOfTwoSubLayers", HevcSample({{kTrailN, 1}}), 1, true},
      {"HighestUnknown", HevcSample({{kTrailN, 0}}), -1, false},
      {"ParameterSetsOnly", HevcSample({{kVps, 0}, {kSps, 0}}), 0, false},
      {"Empty", {}, 0, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(IsDisposableHevcSample(test.sample, test.highestTemporalId), test.disposable) << test.name;
  }
}

// An "hvcC" record with the given numTemporalLayers and one array of
// sequence parameter sets, each given by its sps_max_sub_layers_minus1.
Units Hvcc(int temporalLayers, std::initializer_list<int> sequenceSubLayersMinus1) {
  // 23 bytes of configuration, the array's 3 bytes, 6 for each set.
  Units record(26 + 6 * sequenceSubLayersMinus1.size(), 0);
  record[0] = 1;
  record[21] = static_cast<std::uint8_t>(temporalLayers << 3 | 0x03);
  record[22] = 1;
  record[23] = 0x80 | 33;
  record[25] = static_cast<std::uint8_t>(sequenceSubLayersMinus1.size());
  auto at = record.begin() + 26;
  for (const int subLayers : sequenceSubLayersMinus1) {
    const std::uint8_t set[] = {0, 4, 33 << 1, 1, static_cast<std::uint8_t>(subLayers << 1 | 1), 0x01};
    at = std::copy(std::begin(set), std::end(set), at);
  }
  return record;
}

TEST(Mp4DisposablePictureTest, TheHighestSubLayerComesFromTheDecoderConfiguration) {
  struct Case {
    const char* name;
    Units configuration;
    int highest;
  };
  Units cut = Hvcc(0, {2});
  cut.resize(cut.size() - 3);
  const Case cases[] = {
      {"HvccOneLayer", Hvcc(1, {}), 0},
      {"HvccThreeLayers", Hvcc(3, {}), 2},
      {"HvccUnknownLayersFromItsSequenceParameterSets", Hvcc(0, {1, 3}), 3},
      {"HvccUnknownWithoutSequenceParameterSets", Hvcc(0, {}), -1},
      {"HvccCutInsideAUnit", cut, -1},
      {"AnnexB", {0, 0, 0, 1, 33 << 1, 1, 2 << 1 | 1, 0x01}, 2},
      {"AnnexBWithoutSequenceParameterSet", {0, 0, 0, 1, 32 << 1, 1, 0x0C, 0x01}, -1},
      {"Empty", {}, -1},
  };
  for (const Case& test : cases) EXPECT_EQ(HevcHighestTemporalId(test.configuration), test.highest) << test.name;
}

}  // namespace
