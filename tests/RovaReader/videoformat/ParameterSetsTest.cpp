/*
 * Checks the H.264 and HEVC parameter-set parsing layer by layer: start-code splitting, removal of
 * emulation prevention, bit reading, the parse of one sequence parameter set, and the transfer of
 * its values into a video info. Streams encoded on the spot are parsed and compared with what
 * trace_headers reads from the same bytes, while hand-built sets cover syntax the encoders do not
 * emit. The video info is filled with known values before a parse, so a field the parser leaves
 * alone can be told from one it writes. Tests that encode need a working ffmpeg and fail at their
 * first assertion without it.
 */
#include "RovaReader/videoformat/ParameterSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "EncodedStreams.h"
#include "HandBuiltParameterSets.h"
#include "RovaReader/videoformat/SequenceParameterSet.h"
#include "common/media/BitReader.h"
#include "common/media/NalUnits.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using Level = RecordingLogger::Level;

// The unescaped first sequence parameter set of an Annex-B stream.
Bytes FirstSequenceParameterSet(const Bytes& stream, bool hevc) {
  // The unit type sits in different bits of the first byte: HEVC keeps it in bits 1 to 6, H.264 in
  // the low five. So 0x42 gives 33 in HEVC and 0x67 gives 7 in H.264, the sequence parameter set
  // in each.
  NalUnitSpan unit;
  for (std::size_t offset = 0; FindNextNalUnit(stream, offset, unit); offset = unit.next) {
    // A start code at the very end of the stream yields an empty unit whose start equals the
    // stream size, so reading its header byte would run past the buffer.
    if (unit.length == 0) continue;
    const std::uint8_t header = stream[unit.start];
    if (hevc ? ((header >> 1) & 0x3F) == 33 : (header & 0x1F) == 7)
      return UnescapeNalUnit(std::span(stream).subspan(unit.start, unit.length));
  }
  // Empty means that no set was found; a found one holds at least its header byte.
  return {};
}

// A syntax element that the stream does not carry is missing from the trace and reads as 0, which
// is also what the parser is expected to leave in the matching field.
int Element(const std::map<std::string, int>& trace, const std::string& name) {
  const auto found = trace.find(name);
  return found == trace.end() ? 0 : found->second;
}

// Everything the parser reads, as trace_headers reads it from the same unit.
void ExpectAsTraced(const SequenceParameterSet& sps, const std::map<std::string, int>& trace, bool hevc) {
  // The whole comparison rests on this flag: a parse that stopped early could leave later fields
  // at 0 and still match a trace that lacks them.
  EXPECT_TRUE(sps.complete);
  EXPECT_EQ(sps.profileIdc, Element(trace, hevc ? "general_profile_idc" : "profile_idc"));
  // H.264 writes the chroma format and depths only for the High family of profiles. For a Main set
  // the element is absent from the trace and the parser must report no format, rather than a
  // guessed 4:2:0 at 8 bits.
  if (trace.count("chroma_format_idc")) {
    EXPECT_TRUE(sps.hasFormat);
    EXPECT_EQ(sps.chromaFormatIdc, Element(trace, "chroma_format_idc"));
    EXPECT_EQ(sps.bitDepthLumaMinus8, Element(trace, "bit_depth_luma_minus8"));
  } else {
    EXPECT_FALSE(sps.hasFormat);
  }
  // Presence flags are compared as well as values, because a value of 0 alone does not tell an
  // element sent as 0 from one that was not sent.
  EXPECT_EQ(sps.aspectRatioInfoPresent, Element(trace, "aspect_ratio_info_present_flag") == 1);
  EXPECT_EQ(sps.aspectRatioIdc, Element(trace, "aspect_ratio_idc"));
  EXPECT_EQ(sps.sarWidth, Element(trace, "sar_width"));
  EXPECT_EQ(sps.sarHeight, Element(trace, "sar_height"));
  EXPECT_EQ(sps.videoSignalTypePresent, Element(trace, "video_signal_type_present_flag") == 1);
  EXPECT_EQ(sps.videoFullRange, Element(trace, "video_full_range_flag"));
  EXPECT_EQ(sps.colourDescriptionPresent, Element(trace, "colour_description_present_flag") == 1);
  EXPECT_EQ(sps.colourPrimaries, Element(trace, "colour_primaries"));
  EXPECT_EQ(sps.transferCharacteristics, Element(trace, "transfer_characteristics"));
  EXPECT_EQ(sps.matrixCoefficients, Element(trace, "matrix_coefficients"));
}

// Makes the record that the parsers write into. YUY2 and 4:3 are marks for "not touched", and the
// size matters because a display ratio is worked out from it and the sample aspect. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
platform::ComPtr<IRovaVideoInfo> VideoInfo(INT width, INT height) {
  platform::ComPtr<IRovaVideoInfo> info;
  EXPECT_EQ(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(info->SetFourCC(VideoFourCC_YUY2), S_OK);
  info->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  EXPECT_EQ(info->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  return info;
}

// A negative range or negative primaries says that the record must be absent, which differs from a
// record holding 0. The two are independent: {1, -1, -1, -1} is a stream that signals full range
// but no colour description.
struct Colour {
  INT range;  // -1: no range record
  INT primaries;
  INT transfer;
  INT matrix;  // -1 each: no colour description
};

// An absent record shows as a failing getter. The ASSERT lines leave only this helper, before the
// pointer is used, so the calling test carries on after a failure here.
void ExpectColour(IRovaVideoInfo& info, const Colour& expected) {
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (expected.range < 0) {
    EXPECT_TRUE(FAILED(info.GetRangeInfo(range.ReleaseAndGetAddressOf())));
  } else {
    ASSERT_EQ(info.GetRangeInfo(range.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(range->GetRange(), expected.range);
  }
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (expected.primaries < 0) {
    EXPECT_TRUE(FAILED(info.GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())));
    return;
  }
  ASSERT_EQ(info.GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(colour->GetColorPrimaries(), expected.primaries);
  EXPECT_EQ(colour->GetTransferCharacteristics(), expected.transfer);
  EXPECT_EQ(colour->GetMatrixCoefficients(), expected.matrix);
}

// One encoder run and the state expected of the video info afterwards. The fields hold final
// values, so where a stream gives no format they repeat what the test had set before the parse.
struct StreamCase {
  const char* name;
  std::vector<std::string> options;
  bool hevc;
  UINT fourCC;  // after the parse; YUY2 is the value set before it
  INT chromaFormat;
  INT bitDepth;
  UINT64 displayAspect;
  Colour colour;
};

class RealStreams : public testing::TestWithParam<StreamCase> {};

// Checks the same stream twice: first the bare set against the trace, then the whole stream
// through the public entry point. A failure in the second half alone points at the step from
// parsed fields to the video info, not at the bit syntax.
TEST_P(RealStreams, ParseAsTraceHeadersAndFillTheVideoInfo) {
  const StreamCase& c = GetParam();
  const std::string format = c.hevc ? "hevc" : "h264";
  const auto stream = EncodeStream(c.options, format);
  ASSERT_TRUE(stream) << "ffmpeg could not encode";
  const auto trace = TraceFirstSequenceParameterSet(*stream, format);
  ASSERT_FALSE(trace.empty());
  const Bytes unit = FirstSequenceParameterSet(*stream, c.hevc);
  ASSERT_FALSE(unit.empty());
  ExpectAsTraced(c.hevc ? ParseHevcSequenceParameterSet(unit) : ParseH264SequenceParameterSet(unit), trace, c.hevc);

  // The 320x240 size, chroma format 2 and depth 12 are the starting state. H.264 Main and both
  // HEVC rows must still show 2 and 12 at the end, while H.264 High 4:2:2 must bring the depth
  // down to 8.
  auto info = VideoInfo(320, 240);
  info->SetChromaFormat(2);
  info->SetBitDepth(12);
  auto logger = RecordingLogger::Create();
  const INT length = static_cast<INT>(stream->size());
  EXPECT_EQ(c.hevc ? ParseHevcParameterSets(logger.Get(), stream->data(), length, info.Get())
                   : ParseH264ParameterSets(logger.Get(), stream->data(), length, info.Get()),
            S_OK);
  EXPECT_EQ(info->GetFourCC(), c.fourCC);
  EXPECT_EQ(info->GetChromaFormat(), c.chromaFormat);
  EXPECT_EQ(info->GetBitDepth(), c.bitDepth);
  EXPECT_EQ(info->GetDisplayAspectRatio(), c.displayAspect);
  ExpectColour(*info, c.colour);
  EXPECT_FALSE(logger->Contains(Level::Warn, L"ends early"));
}

// GoogleTest builds the test name from this, so a StreamCase name may hold no spaces or
// punctuation and must be unique within the suite.
std::string StreamName(const testing::TestParamInfo<StreamCase>& info) { return info.param.name; }

// The sizes and ratios belong together: with setsar=5/4 on 320x240 the display ratio is 320*5 :
// 240*4 = 1600:960, reduced to 5:3. Rows without a sample aspect stay at 4:3. The rows also vary
// how much colour data is sent: all of it, the range alone, or none.
INSTANTIATE_TEST_SUITE_P(
    X264AndX265, RealStreams,
    testing::Values(
        StreamCase{"H264High10FullRangeBt709",
                   {"-vf", "setsar=5/4", "-pix_fmt", "yuv420p10le", "-c:v", "libx264", "-profile:v", "high10",
                    "-color_range", "pc", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"},
                   false,
                   VideoFourCC_P010,
                   1,
                   10,
                   RovaMakePair(5, 3),
                   {1, 1, 1, 1}},
        StreamCase{"H264MainProfile",
                   {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-profile:v", "main", "-colorspace", "smpte170m",
                    "-color_primaries", "smpte170m", "-color_trc", "smpte170m"},
                   false,
                   VideoFourCC_YUY2,
                   2,
                   12,
                   RovaMakePair(4, 3),
                   {0, 6, 6, 6}},
        StreamCase{"H264High422",
                   {"-pix_fmt", "yuv422p", "-c:v", "libx264", "-profile:v", "high422", "-x264-params", "cqm=jvt"},
                   false,
                   VideoFourCC_NV12,
                   2,
                   8,
                   RovaMakePair(4, 3),
                   {-1, -1, -1, -1}},
        StreamCase{"HevcMain10Bt2020Pq",
                   {"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-color_primaries", "bt2020", "-color_trc",
                    "smpte2084", "-colorspace", "bt2020nc", "-x265-params", "log-level=error"},
                   true,
                   VideoFourCC_YUY2,
                   2,
                   12,
                   RovaMakePair(4, 3),
                   {0, 9, 16, 9}},
        StreamCase{"HevcMainScalingListsAndSar",
                   {"-vf", "setsar=5/4", "-pix_fmt", "yuv420p", "-c:v", "libx265", "-x265-params",
                    "log-level=error:scaling-list=default:range=full"},
                   true,
                   VideoFourCC_YUY2,
                   2,
                   12,
                   RovaMakePair(5, 3),
                   {1, -1, -1, -1}}),
    StreamName);

// A sequence parameter set cut at every length is read no further than its
// end: what it yields is whole and as the full unit says, or absent.
TEST(SequenceParameterSet, CutUnitsYieldWholePartsOnly) {
  // Both codecs use a stream that carries depth, sample aspect or colour data, so that cuts fall
  // before, inside and after these parts.
  for (const bool hevc : {false, true}) {
    SCOPED_TRACE(hevc ? "HEVC" : "H.264");
    const auto stream =
        hevc ? EncodeStream({"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-color_primaries", "bt2020", "-color_trc",
                             "smpte2084", "-colorspace", "bt2020nc", "-x265-params", "log-level=error"},
                            "hevc")
             : EncodeStream({"-vf", "setsar=5/4", "-pix_fmt", "yuv420p10le", "-c:v", "libx264", "-color_range", "pc",
                             "-colorspace", "bt709"},
                            "h264");
    ASSERT_TRUE(stream);
    const Bytes whole = FirstSequenceParameterSet(*stream, hevc);
    auto parse = [hevc](std::span<const std::uint8_t> unit) {
      return hevc ? ParseHevcSequenceParameterSet(unit) : ParseH264SequenceParameterSet(unit);
    };
    const SequenceParameterSet full = parse(whole);
    ASSERT_TRUE(full.complete);
    bool sawIncomplete = false;
    // Starts with an empty unit and stops one byte short of the whole, which was already parsed
    // above as the reference.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(length);
      // A copy of exactly length bytes, so that reading past it is caught.
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      const SequenceParameterSet sps = parse(cut);
      sawIncomplete |= !sps.complete;
      // Each presence flag vouches for the values behind it, so the values are compared only when
      // their flag is set. A parser that raised the flag before it had read the values would fail
      // here at the cut that falls between them.
      if (sps.hasFormat) {
        EXPECT_EQ(sps.bitDepthLumaMinus8, full.bitDepthLumaMinus8);
      }
      if (sps.aspectRatioInfoPresent) {
        EXPECT_EQ(sps.sarWidth, full.sarWidth);
      }
      if (sps.colourDescriptionPresent) {
        EXPECT_EQ(sps.colourPrimaries, full.colourPrimaries);
        EXPECT_EQ(sps.matrixCoefficients, full.matrixCoefficients);
      }
    }
    // Guards the loop itself: a parser that called each cut complete would otherwise pass. Not
    // every cut is required to be incomplete, so the flag is gathered over all lengths.
    EXPECT_TRUE(sawIncomplete);
  }
}

TEST(ParameterSets, LaterSetsOverwriteEarlierOnesAndCutSetsWarn) {
  const auto high10 =
      EncodeStream({"-pix_fmt", "yuv420p10le", "-c:v", "libx264", "-profile:v", "high10", "-color_range", "pc",
                    "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"},
                   "h264");
  const auto main = EncodeStream({"-pix_fmt", "yuv420p", "-c:v", "libx264", "-profile:v", "main", "-colorspace",
                                  "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"},
                                 "h264");
  ASSERT_TRUE(high10 && main);
  // Three sets in one buffer, behind start codes of four, three and three bytes: High 10 with full
  // range and colour 1/1/1, Main with 6/6/6, then the beginning of the High 10 set again.
  Bytes both = {0, 0, 0, 1};
  const Bytes first = FirstSequenceParameterSet(*high10, false);
  const Bytes second = FirstSequenceParameterSet(*main, false);
  both.insert(both.end(), first.begin(), first.end());
  both.insert(both.end(), {0, 0, 1});
  both.insert(both.end(), second.begin(), second.end());
  both.insert(both.end(), {0, 0, 1});
  // Six bytes are the header, profile, constraint flags and level, then two bytes that begin with
  // the set id, chroma format and depths. The cut therefore falls after the format and before the
  // colour data.
  both.insert(both.end(), first.begin(), first.begin() + 6);  // a set cut short

  auto info = VideoInfo(320, 240);
  auto logger = RecordingLogger::Create();
  EXPECT_EQ(ParseH264ParameterSets(logger.Get(), both.data(), static_cast<INT>(both.size()), info.Get()), S_OK);
  EXPECT_EQ(info->GetFourCC(), VideoFourCC_P010) << "the Main set names no format; the cut one is High 10";
  // Colour and range come from the Main set, the last one to carry them: it replaces 1/1/1 and
  // full range, and the cut set after it ends too soon to change them back.
  ExpectColour(*info, {0, 6, 6, 6});
  EXPECT_TRUE(logger->Contains(Level::Warn, L"sequence parameter set ends early"));
  EXPECT_TRUE(logger->Contains(Level::Info, L"native codec : P010"));
  EXPECT_TRUE(logger->Contains(Level::Info, L"color format : 1, color depth : 10"));
  EXPECT_TRUE(logger->Contains(
      Level::Info, L"color primaries : 6, transfer characteristics : 6, matrix coefficients : 6, is full range : 0"));
}

TEST(ParameterSets, BuffersWithoutSequenceParameterSetsChangeNothing) {
  // In order: no bytes at all, no start code, a start code with nothing behind it, a unit of
  // another type (0x68 is type 8 in H.264 and 52 in HEVC), and zeros that never reach the 1 of a
  // start code.
  const Bytes cases[] = {{}, {1, 2, 3, 4}, {0, 0, 1}, {0, 0, 1, 0x68, 0xEE}, {0, 0, 0, 0, 0}};
  for (const Bytes& bytes : cases) {
    auto info = VideoInfo(320, 240);
    EXPECT_EQ(ParseH264ParameterSets(nullptr, bytes.data(), static_cast<INT>(bytes.size()), info.Get()), S_OK);
    EXPECT_EQ(ParseHevcParameterSets(nullptr, bytes.data(), static_cast<INT>(bytes.size()), info.Get()), S_OK);
    EXPECT_EQ(info->GetFourCC(), VideoFourCC_YUY2);
    EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(4, 3));
  }
  // A null buffer is accepted whatever length is claimed, and the null video info is not touched
  // either.
  EXPECT_EQ(ParseH264ParameterSets(nullptr, nullptr, 10, nullptr), S_OK);
}

// The VUI stands near the end of both sets, behind the parts that are skipped. Skipping one bit
// too many or too few would shift the fields checked here, so the right values show that the
// skipping was exact. The units are passed without escaping, as the single-set parsers expect.
TEST(SequenceParameterSet, PartsTheEncodersLeaveOutAreSkippedExactly) {
  const SequenceParameterSet h264 = ParseH264SequenceParameterSet(H264HighFourFourFour());
  EXPECT_TRUE(h264.complete);
  EXPECT_EQ(h264.chromaFormatIdc, 3);
  EXPECT_EQ(h264.bitDepthLumaMinus8, 4);
  EXPECT_EQ(h264.aspectRatioIdc, 14);
  EXPECT_EQ(h264.videoFullRange, 0);
  EXPECT_EQ(h264.colourPrimaries, 1);
  EXPECT_EQ(h264.transferCharacteristics, 14);
  EXPECT_EQ(h264.matrixCoefficients, 1);

  const SequenceParameterSet hevc = ParseHevcSequenceParameterSet(HevcWithEverySkippedPart());
  EXPECT_TRUE(hevc.complete);
  EXPECT_EQ(hevc.profileIdc, 4);
  EXPECT_EQ(hevc.chromaFormatIdc, 3);
  EXPECT_EQ(hevc.bitDepthLumaMinus8, 2);
  // 255 means that the sample aspect is written out as width and height; the H.264 set above uses
  // the table entry 14 instead and carries neither.
  EXPECT_EQ(hevc.aspectRatioIdc, 255);
  EXPECT_EQ(hevc.sarWidth, 4);
  EXPECT_EQ(hevc.sarHeight, 3);
  EXPECT_EQ(hevc.videoFullRange, 1);
  EXPECT_EQ(hevc.colourPrimaries, 9);
  EXPECT_EQ(hevc.transferCharacteristics, 18);
  EXPECT_EQ(hevc.matrixCoefficients, 9);
}

// Sends the same sets through the stream path, where splitting and unescaping come first. Both
// have a sample aspect of 4:3, one by indicator 14 and one written out, so on 1440x1080 each gives
// 5760:3240, which is 16:9.
TEST(ParameterSets, EscapedUnitsReachTheVideoInfo) {
  const Bytes h264 = InStream(H264HighFourFourFour());
  auto info = VideoInfo(1440, 1080);
  EXPECT_EQ(ParseH264ParameterSets(nullptr, h264.data(), static_cast<INT>(h264.size()), info.Get()), S_OK);
  EXPECT_EQ(info->GetFourCC(), VideoFourCC_P010) << "12 bits travel as P010";
  EXPECT_EQ(info->GetChromaFormat(), 3);
  EXPECT_EQ(info->GetBitDepth(), 12);
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  ExpectColour(*info, {0, 1, 14, 1});

  const Bytes hevc = InStream(HevcWithEverySkippedPart());
  auto hevcInfo = VideoInfo(1440, 1080);
  EXPECT_EQ(ParseHevcParameterSets(nullptr, hevc.data(), static_cast<INT>(hevc.size()), hevcInfo.Get()), S_OK);
  EXPECT_EQ(hevcInfo->GetFourCC(), VideoFourCC_YUY2) << "HEVC sets no format";
  EXPECT_EQ(hevcInfo->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  ExpectColour(*hevcInfo, {1, 9, 18, 9});
}

TEST(ParameterSets, H264FormatByProfileChromaAndDepth) {
  struct Case {
    int profile;
    int chroma;
    int depthMinus8;
    UINT fourCC;
    INT chromaFormat;
    INT bitDepth;
  };
  // Depths of 10, 12 and 16 bits become P010 with their own depth recorded. Other depths fall back
  // to NV12 and 8: a value of 1 is 9 bits and 6 is 14 bits. Chroma format 0 is recorded as 1.
  // Profiles 77 and 66 carry no format, so the values set before the parse remain.
  const Case cases[] = {
      {110, 1, 2, VideoFourCC_P010, 1, 10}, {122, 2, 4, VideoFourCC_P010, 2, 12}, {244, 3, 8, VideoFourCC_P010, 3, 16},
      {100, 1, 0, VideoFourCC_NV12, 1, 8},  {100, 0, 0, VideoFourCC_NV12, 1, 8},  {110, 1, 1, VideoFourCC_NV12, 1, 8},
      {244, 1, 6, VideoFourCC_NV12, 1, 8},  {77, 1, 2, VideoFourCC_YUY2, 2, 12},  {66, 0, 0, VideoFourCC_YUY2, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.chroma) + " " + std::to_string(c.depthMinus8));
    const Bytes stream = InStream(H264Plain(c.profile, c.chroma, c.depthMinus8));
    auto info = VideoInfo(320, 240);
    info->SetChromaFormat(2);
    info->SetBitDepth(12);
    EXPECT_EQ(ParseH264ParameterSets(nullptr, stream.data(), static_cast<INT>(stream.size()), info.Get()), S_OK);
    EXPECT_EQ(info->GetFourCC(), c.fourCC);
    EXPECT_EQ(info->GetChromaFormat(), c.chromaFormat);
    EXPECT_EQ(info->GetBitDepth(), c.bitDepth);
    EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(4, 3)) << "no VUI, no ratio";
  }
}

// A unit's start is the offset of the first byte after its start code, and its length leaves out
// the zeros that lead into the next start code.
struct SplitCase {
  const char* name;
  Bytes stream;
  std::vector<std::pair<std::size_t, std::size_t>> units;  // start, length
};

TEST(NalUnits, StartCodesSplitTheStream) {
  // In the first row the unit {7, 8} starts at 3 with length 2; the zero at offset 5 belongs to
  // the four-byte start code, and the next unit starts at 9. A lone zero at the end of a unit
  // stays in it, as the third row shows.
  const SplitCase cases[] = {
      {"three- and four-byte start codes", {0, 0, 1, 7, 8, 0, 0, 0, 1, 9}, {{3, 2}, {9, 1}}},
      {"zeros before a start code belong to no unit", {0, 0, 1, 7, 0, 0, 0, 0, 1, 9}, {{3, 1}, {9, 1}}},
      {"a single zero inside a unit", {0, 0, 1, 7, 0, 5, 0}, {{3, 4}}},
      {"two zeros and a byte of 2 or more stay in the unit", {0, 0, 1, 7, 0, 0, 2, 6}, {{3, 5}}},
      {"an empty unit", {0, 0, 1, 0, 0, 1, 5}, {{3, 0}, {6, 1}}},
      {"a start code at the very end", {0, 0, 1, 5, 0, 0, 1}, {{3, 1}, {7, 0}}},
      {"one zero is no start code", {0, 1, 7, 0, 0, 1, 8}, {{6, 1}}},
      {"a byte of 2 after zeros resets the search", {0, 0, 2, 1, 0, 0, 1, 8}, {{7, 1}}},
      {"no start code", {1, 2, 3}, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::size_t, std::size_t>> units;
    NalUnitSpan unit;
    // The offset of the next search must come from the unit just found; adding up start and length
    // would not do for a caller that wants to skip the zeros between units.
    for (std::size_t offset = 0; FindNextNalUnit(c.stream, offset, unit); offset = unit.next)
      units.emplace_back(unit.start, unit.length);
    EXPECT_EQ(units, c.units);
  }
}

TEST(NalUnits, EmulationPreventionIsRemoved) {
  // A 3 after two zeros is dropped and the count of zeros starts again, so in the second row both
  // 3s that follow a zero pair go and the last one stays. After two zeros, a 2, or a 3 followed by
  // a byte above 3, ends the payload. One zero is not enough to make a 3 special.
  const std::pair<Bytes, Bytes> cases[] = {
      {{0x67, 0, 0, 3, 1, 9}, {0x67, 0, 0, 1, 9}},
      {{0x67, 0, 0, 3, 0, 0, 3, 3}, {0x67, 0, 0, 0, 0, 3}},
      {{0x67, 0, 0, 3}, {0x67, 0, 0}},
      {{0x67, 0, 0, 3, 4, 9}, {0x67, 0, 0}},
      {{0x67, 0, 0, 2, 9}, {0x67, 0, 0}},
      {{0x67, 0, 3, 1}, {0x67, 0, 3, 1}},
  };
  for (const auto& [escaped, payload] : cases) EXPECT_EQ(UnescapeNalUnit(escaped), payload);
}

TEST(BitReader, ExpGolombCodesAndTheEnd) {
  // 1 | 010 | 011 | 00100 | 00101 | 1...: ue 0, 1, 2, 3, 4 and se of the same codes.
  const Bytes bytes = {0b10100110, 0b01000010, 0b11000000};
  BitReader ue(bytes, 0);
  for (std::uint32_t expected = 0; expected < 5; ++expected) EXPECT_EQ(ue.UnsignedExpGolomb(), expected);
  EXPECT_TRUE(ue.Ok());
  BitReader se(bytes, 0);
  // Signed codes alternate around zero: an odd code k stands for (k + 1) / 2 and an even one for
  // -k / 2, so 3 becomes 2 and 4 becomes -2.
  for (const std::int32_t expected : {0, 1, -1, 2, -2}) EXPECT_EQ(se.SignedExpGolomb(), expected);

  // The second constructor argument is a first bit, so one buffer serves both cases. From bit 1
  // there are 30 zeros, a 1 and 30 ones: 2^30 - 1 + 2^30 - 1 = 0x7FFFFFFE. One more leading zero
  // is refused with 0.
  const Bytes zeros = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  BitReader tooLong(zeros, 0);
  EXPECT_EQ(tooLong.UnsignedExpGolomb(), 0u) << "31 leading zeros";
  BitReader longest(zeros, 1);
  EXPECT_EQ(longest.UnsignedExpGolomb(), 0x7FFFFFFEu) << "30 leading zeros";
  EXPECT_TRUE(longest.Ok());

  // From bit 4 of 0xA5 four bits are left, 0101; the four missing ones read as 0, which gives 0x50
  // and clears Ok.
  const Bytes one = {0xA5};
  BitReader past(one, 4);
  EXPECT_EQ(past.Bits(8), 0x50u) << "zeros past the end";
  EXPECT_FALSE(past.Ok());
  BitReader skip(one, 0);
  // Skipping nine bits of eight is an error that lasts: the read after it gives 0 and does not
  // start over at the first bit, which is 1.
  skip.Skip(9);
  EXPECT_FALSE(skip.Ok());
  EXPECT_EQ(skip.Bits(1), 0u);
}

}  // namespace
