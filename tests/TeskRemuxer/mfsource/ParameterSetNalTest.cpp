// Where a Media Foundation video sample may begin a stream: the first
// parameter set of the stream's own codec.

#include "TeskRemuxer/mfsource/ParameterSetNal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SearchCase {
  const char* name;
  NalCodec codec;
  std::vector<std::uint8_t> data;
  std::optional<std::size_t> offset;
  int type;
};

TEST(ParameterSetNal, EachCodecIsReadByItsOwnHeaderRule) {
  const SearchCase cases[] = {
      {"H.264 SEI, then SPS after a four-byte start code",
       NalCodec::H264,
       {0, 0, 1, 0x06, 5, 0, 0, 0, 1, 0x67, 0x64},
       5,
       7},
      {"H.264 PPS", NalCodec::H264, {0, 0, 1, 0x68, 0xEE}, 0, 8},
      {"H.264 IDR slice alone", NalCodec::H264, {0, 0, 0, 1, 0x65, 0x88}, std::nullopt, 0},
      // An HEVC IDR_N_LP slice header (type 20, byte 0x28) is an H.264 PPS
      // by the H.264 rule; read as HEVC it is a slice, and the VPS after
      // it (byte 0x40, type 32) is the start.
      {"HEVC slice before its VPS", NalCodec::Hevc, {0, 0, 1, 0x28, 0x01, 0xAF, 0, 0, 0, 1, 0x40, 0x01}, 6, 32},
      {"HEVC SPS", NalCodec::Hevc, {0, 0, 1, 0x42, 0x01}, 0, 33},
      {"HEVC PPS", NalCodec::Hevc, {0, 0, 1, 0x44, 0x01}, 0, 34},
      {"HEVC IDR slice alone", NalCodec::Hevc, {0, 0, 1, 0x26, 0x01}, std::nullopt, 0},
      {"H.264 SPS read as HEVC", NalCodec::Hevc, {0, 0, 1, 0x67, 0x64}, std::nullopt, 0},
      {"a start code at the very end", NalCodec::H264, {0x11, 0, 0, 1}, std::nullopt, 0},
      {"no start code", NalCodec::H264, {0x67, 0x68, 0x01}, std::nullopt, 0},
      // A kind without parameter sets starts at its first sample.
      {"other kinds", NalCodec::Other, {0xFF, 0xD8, 0xFF}, 0, 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = FindParameterSetNal(c.codec, c.data.data(), c.data.size());
    ASSERT_EQ(found.has_value(), c.offset.has_value());
    if (found) {
      EXPECT_EQ(found->offset, *c.offset);
      EXPECT_EQ(found->nalUnitType, c.type);
    }
  }
  EXPECT_EQ(NalCodecOf(10), NalCodec::H264);
  EXPECT_EQ(NalCodecOf(13), NalCodec::Hevc);
  EXPECT_EQ(NalCodecOf(26), NalCodec::Other);
}

}  // namespace
