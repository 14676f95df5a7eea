// Which H.264 samples a target search may leave undecoded: only those whose
// every slice has nal_ref_idc 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RovaReader/DisposablePicture.h"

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

}  // namespace
