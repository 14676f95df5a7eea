/*
 * Checks ClassifyH264Frame in three ways: against libavcodec's parser on a generated stream,
 * against hand-built units with known slice types, and on randomly damaged units where just the
 * range of the answer matters. SliceUnit writes the first bits of a slice header for the
 * hand-built cases. Both stream tests take the video units from GeneratedTransportStreamUnits and
 * stop at once when these are missing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "TransportStreamUnits.h"
#include "ZemMuxer/utilities/H264FrameType.h"
#include "common/media/MediaData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ParserCloser {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct CodecContextFreer {
  // avcodec_free_context wants the address of the pointer and nulls it; here that is this call's
  // own copy.
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// libavcodec's H.264 parser reads the picture type of each unit.
std::vector<int> ParserPictureTypes(const std::vector<const Bytes*>& units) {
  const std::unique_ptr<AVCodecParserContext, ParserCloser> parser(av_parser_init(AV_CODEC_ID_H264));
  const std::unique_ptr<AVCodecContext, CodecContextFreer> context(
      avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264)));
  // Tells the parser that each input is a whole picture. Otherwise it would wait for the start of
  // the next picture, and the types would no longer line up with the units.
  parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  std::vector<int> types;
  for (const Bytes* unit : units) {
    std::uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(parser.get(), context.get(), &out, &outSize, unit->data(), static_cast<int>(unit->size()),
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    types.push_back(parser->pict_type);
  }
  return types;
}

TEST(H264FrameType, AgreesWithLibavcodecOnAGeneratedStream) {
  std::vector<const Bytes*> video;
  for (const StreamUnit& unit : GeneratedTransportStreamUnits()) {
    if (unit.track == UnitTrack::Video) video.push_back(&unit.data);
  }
  ASSERT_GT(video.size(), 50u) << "ffmpeg could not make the stream";
  const std::vector<int> expected = ParserPictureTypes(video);
  int bPictures = 0;
  for (std::size_t i = 0; i < video.size(); ++i) {
    // libavcodec numbers I, P and B as 1, 2 and 3 too.
    EXPECT_EQ(UMC::ClassifyH264Frame(*video[i]), expected[i]) << "unit " << i;
    bPictures += expected[i] == AV_PICTURE_TYPE_B;
  }
  // Without a B picture in the stream, the agreement above would prove nothing about that type.
  EXPECT_GT(bPictures, 0);
}

// A unit of the given NAL type whose slice header starts with
// first_mb_in_slice = 0 and the slice type (as Exp-Golomb codes).
Bytes SliceUnit(std::uint8_t nalType, std::uint32_t sliceType) {
  // ue(0) is "1"; ue(v) is v+1 in binary after as many zeros as it has bits
  // minus one.
  std::uint64_t bits = 1;
  int length = 1;
  // Worked example for slice type 5: code is 6 (110), codeBits is 3, and 5 bits 00110 follow the
  // leading 1. That makes 100110, length 6, and a first payload byte of 0x98. The code must not be
  // 0, for which __builtin_clz is undefined.
  const std::uint32_t code = sliceType + 1;
  const int codeBits = 32 - __builtin_clz(code);
  bits = (bits << (2 * codeBits - 1)) | code;
  length += 2 * codeBits - 1;
  // Moves the first bit to the top of the 64, so the bytes can be taken from the high end down.
  bits <<= 64 - length;
  // 0x60 sets nal_ref_idc to 3 and leaves the low five bits to the NAL type: type 1 gives 0x61.
  Bytes unit{0, 0, 0, 1, static_cast<std::uint8_t>(0x60 | nalType)};
  for (int byte = 0; byte < 4; ++byte) unit.push_back(static_cast<std::uint8_t>(bits >> (56 - 8 * byte)));
  // A nonzero last byte keeps the zero padding from running into the start code of a unit appended
  // after this one.
  unit.push_back(0x80);
  return unit;
}

TEST(H264FrameType, ReadsTheFirstSlice) {
  struct Case {
    const char* name;
    Bytes unit;
    std::int32_t expected;
  };
  // NAL type 9 holds no slice, so the classifier has to go on to the next start code to find the B
  // slice.
  Bytes audThenB{0, 0, 0, 1, 0x09, 0xF0};
  const Bytes b = SliceUnit(1, 1);
  audThenB.insert(audThenB.end(), b.begin(), b.end());
  Bytes unknownThenP = SliceUnit(1, 12);
  const Bytes p = SliceUnit(1, 5);
  unknownThenP.insert(unknownThenP.end(), p.begin(), p.end());
  const Case cases[] = {
      {"IDR", {0, 0, 1, 0x65, 0x88, 0x84}, UMC::I_PICTURE},
      {"P", SliceUnit(1, 0), UMC::P_PICTURE},
      {"B", SliceUnit(1, 1), UMC::B_PICTURE},
      {"I", SliceUnit(1, 2), UMC::I_PICTURE},
      {"SP", SliceUnit(1, 3), UMC::P_PICTURE},
      {"SI", SliceUnit(1, 4), UMC::I_PICTURE},
      {"P, all slices alike", SliceUnit(1, 5), UMC::P_PICTURE},
      {"B, all slices alike", SliceUnit(1, 6), UMC::B_PICTURE},
      {"I, all slices alike", SliceUnit(1, 7), UMC::I_PICTURE},
      {"SP, all slices alike", SliceUnit(1, 8), UMC::P_PICTURE},
      {"SI, all slices alike", SliceUnit(1, 9), UMC::I_PICTURE},
      {"slice type beyond 9", SliceUnit(1, 10), UMC::NONE_PICTURE},
      {"an unknown slice, then a P slice", unknownThenP, UMC::P_PICTURE},
      {"access unit delimiter first", audThenB, UMC::B_PICTURE},
      {"partition A is no slice", SliceUnit(2, 0), UMC::NONE_PICTURE},
      {"no start code", {0x41, 0x9A, 0x00}, UMC::NONE_PICTURE},
      {"a start code and nothing", {0, 0, 1}, UMC::NONE_PICTURE},
      {"a slice cut after its header byte", {0, 0, 1, 0x41}, UMC::NONE_PICTURE},
      {"a slice type cut short", {0, 0, 1, 0x41, 0x80, 0x00}, UMC::NONE_PICTURE},
      {"empty", {}, UMC::NONE_PICTURE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UMC::ClassifyH264Frame(c.unit), c.expected) << c.name;
  }
}

// Damaged units (bytes changed, cut, start codes planted) from the
// generated stream: the classifier reads only inside each unit and answers
// a type. The sanitizers watch every read.
TEST(H264FrameType, SurvivesDamagedUnits) {
  std::vector<const Bytes*> video;
  for (const StreamUnit& unit : GeneratedTransportStreamUnits()) {
    if (unit.track == UnitTrack::Video) video.push_back(&unit.data);
  }
  ASSERT_FALSE(video.empty()) << "ffmpeg could not make the stream";
  // The fixed seed gives the same damage on each run, so a reported round can be repeated.
  std::mt19937 random(20261218);
  for (int round = 0; round < 20000; ++round) {
    const Bytes& source = *video[random() % video.size()];
    // Keeps at most 64 bytes, so that the changes fall near the headers the classifier reads.
    const std::size_t keep = std::min<std::size_t>(source.size(), 1 + random() % 64);
    Bytes unit(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(keep));
    const int changes = 1 + static_cast<int>(random() % 4);
    // A cut at 0 empties the unit, and the next change would then divide by a size of 0.
    for (int change = 0; change < changes && !unit.empty(); ++change) {
      const std::size_t at = random() % unit.size();
      switch (random() % 3) {
        case 0:
          unit[at] = static_cast<std::uint8_t>(random());
          break;
        case 1:
          unit.insert(unit.begin() + static_cast<std::ptrdiff_t>(at), {0, 0, 1});
          break;
        default:
          unit.resize(at);
          break;
      }
    }
    // An exact-size copy, so that a read past the end is caught.
    const auto exact = std::make_unique<std::uint8_t[]>(unit.size());
    std::copy(unit.begin(), unit.end(), exact.get());
    const std::int32_t type = UMC::ClassifyH264Frame({exact.get(), unit.size()});
    // Relies on NONE_PICTURE being the lowest value and B_PICTURE the highest.
    ASSERT_TRUE(type >= UMC::NONE_PICTURE && type <= UMC::B_PICTURE) << "round " << round;
  }
}

}  // namespace
