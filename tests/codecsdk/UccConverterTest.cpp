#include "platform/codecsdk/Ucc.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "FfmpegPictures.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/codecsdk/engine/UccNv12Interleave.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"
#include "support/RecordingLogger.h"

namespace {

using platform::codecsdk::MakeFourCC;
using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;
using platform::codecsdk::UccHandle;
using platform::codecsdk::UccSettings;

UINT Code(const std::string& name) { return MakeFourCC(name[0], name[1], name[2], name[3]); }

struct Handle {
  void operator()(UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
};

// A converter with its callback bridge, as the system's objects hold one.
class Converter {
 public:
  Converter() : bridge_(logger_.Get(), false), handle_(platform::codecsdk::UCC_Create(bridge_.Callbacks())) {}

  // Converts frame (fourCC at width x height, default strides, of matrix and
  // range) into a new frame of toFourCC at toWidth x toHeight, BT.709
  // unless matrix says otherwise; none when a step fails.
  std::optional<Bytes> Convert(const std::string& fourCC, Bytes frame, int width, int height,
                               const std::string& toFourCC, int toWidth, int toHeight, std::int32_t matrix = 1,
                               std::int32_t range = 0) {
    UccFrameDescriptor from;
    UccFrameDescriptor to;
    if (FillUccFrameDescriptor(&from, static_cast<UINT>(width), static_cast<UINT>(height), Code(fourCC), nullptr) !=
            0 ||
        FillUccFrameDescriptor(&to, static_cast<UINT>(toWidth), static_cast<UINT>(toHeight), Code(toFourCC), nullptr) !=
            0)
      return std::nullopt;
    if (frame.size() != static_cast<std::size_t>(from.size)) {
      ADD_FAILURE() << fourCC << " fixture of " << frame.size() << " bytes, layout of " << from.size;
      return std::nullopt;
    }
    Bytes result(static_cast<std::size_t>(to.size), 0xAA);
    UccFrame source;
    UccFrame destination;
    if (platform::codecsdk::UCC_InitFrameBuffer(&source, frame.data(), &from) != 0 ||
        platform::codecsdk::UCC_InitFrameBuffer(&destination, result.data(), &to) != 0)
      return std::nullopt;
    source.matrixCoefficients = destination.matrixCoefficients = matrix;
    source.range = range;
    UccSettings settings{};
    if (platform::codecsdk::UCC_CheckSettings(bridge_.Callbacks(), &destination, &source, &settings, 1) != 0 ||
        platform::codecsdk::UCC_Transform(handle_.get(), &destination, &source, &settings) != 0)
      return std::nullopt;
    return result;
  }

  platform::ComPtr<RecordingLogger>& Logger() { return logger_; }

 private:
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  CMcCallbackBridge bridge_;
  std::unique_ptr<platform::codecsdk::UccConverter, Handle> handle_;
};

// How ffmpeg names each FourCC of the tests. YV12 is yuv420p with its chroma
// planes exchanged.
FfmpegLayout LayoutOf(const std::string& fourCC) {
  if (fourCC == "NV12") return {"nv12"};
  if (fourCC == "I420" || fourCC == "YV12") return {"yuv420p"};
  if (fourCC == "P010") return {"p010le"};
  if (fourCC == "YUY2") return {"yuyv422"};
  if (fourCC == "UYVY") return {"uyvy422"};
  if (fourCC == "BGRA") return {"bgra"};
  if (fourCC == "A64L") return {"bgra64le"};
  if (fourCC == "v210") return {"yuv422p10le", "v210"};
  if (fourCC == "AB10") return {"x2bgr10le"};
  if (fourCC == "AR10") return {"x2rgb10le"};
  if (fourCC == "W010") return {"yuv420p10le"};
  if (fourCC == "W210") return {"yuv422p10le"};
  if (fourCC == "W216") return {"yuv422p16le"};
  if (fourCC == "W410") return {"yuv444p10le"};
  if (fourCC == std::string("PYA\x08", 4)) return {"yuva444p"};
  if (fourCC == "W416") return {"yuv444p16le"};
  if (fourCC == "R555") return {"rgb555le"};
  if (fourCC == "R565") return {"rgb565le"};
  if (fourCC == "411P") return {"yuv411p"};
  return {fourCC};
}

std::string RangeOf(const std::string& fourCC) {
  const auto* facts = platform::codecsdk::FindFourcc(Code(fourCC));
  return facts->family == platform::codecsdk::ColourFamily::Yuv ? "tv" : "pc";
}

// Exchanges the two chroma planes of a 4:2:0 planar frame (I420 <-> YV12).
Bytes SwapChroma(Bytes frame, int width, int height) {
  const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t chroma = luma / 4;
  std::swap_ranges(frame.begin() + static_cast<std::ptrdiff_t>(luma),
                   frame.begin() + static_cast<std::ptrdiff_t>(luma + chroma),
                   frame.begin() + static_cast<std::ptrdiff_t>(luma + chroma));
  return frame;
}

std::uint32_t Word(const Bytes& bytes, std::size_t index, std::size_t size) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + index * size, size);
  return value;
}

// The code values of a frame, so that frames compare "within one code value".
std::vector<int> CodeValues(const std::string& fourCC, const Bytes& bytes) {
  std::vector<int> values;
  if (fourCC == "P010" || fourCC == "A64L" || fourCC[0] == 'W') {
    const int shift = fourCC == "P010" ? 6 : 0;
    for (std::size_t i = 0; i < bytes.size() / 2; ++i) values.push_back(static_cast<int>(Word(bytes, i, 2) >> shift));
  } else if (fourCC == "R555" || fourCC == "R565") {
    // Red, green and blue of each 16-bit pixel; R555's top bit is unused.
    const int greenBits = fourCC == "R565" ? 6 : 5;
    for (std::size_t i = 0; i < bytes.size() / 2; ++i) {
      const std::uint32_t pixel = Word(bytes, i, 2);
      values.push_back(static_cast<int>(pixel >> (5 + greenBits) & 0x1F));
      values.push_back(static_cast<int>(pixel >> 5 & ((1u << greenBits) - 1)));
      values.push_back(static_cast<int>(pixel & 0x1F));
    }
  } else if (fourCC == "v210" || fourCC == "AB10" || fourCC == "AR10") {
    for (std::size_t i = 0; i < bytes.size() / 4; ++i)
      for (int field = 0; field < 3; ++field)
        values.push_back(static_cast<int>((Word(bytes, i, 4) >> (10 * field)) & 0x3FF));
  } else {
    for (const std::uint8_t byte : bytes) values.push_back(byte);
  }
  return values;
}

int LargestDifference(const std::vector<int>& a, const std::vector<int>& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

double Psnr(const std::vector<int>& a, const std::vector<int>& b, int peak) {
  double squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) squares += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (squares == 0) return 99;
  return 10 * std::log10(double(peak) * peak * double(a.size()) / squares);
}

struct ConversionCase {
  std::string from;
  std::string to;
  int width;
  int height;
  int toWidth;
  int toHeight;
};

// The converter against ffmpeg's own conversion of the same raw input.
class UccConverterAgainstFfmpeg : public testing::TestWithParam<ConversionCase> {};

TEST_P(UccConverterAgainstFfmpeg, MatchesWithinOneCodeValue) {
  const ConversionCase& c = GetParam();
  auto pattern = MakeTestPattern(LayoutOf(c.from), c.width, c.height);
  ASSERT_TRUE(pattern);
  const Bytes input = c.from == "YV12" ? SwapChroma(*pattern, c.width, c.height) : *pattern;

  Converter converter;
  auto ours = converter.Convert(c.from, input, c.width, c.height, c.to, c.toWidth, c.toHeight);
  ASSERT_TRUE(ours) << "converter refused";
  auto theirs = ConvertWithFfmpeg(*pattern, LayoutOf(c.from), c.width, c.height, RangeOf(c.from), LayoutOf(c.to),
                                  c.toWidth, c.toHeight, RangeOf(c.to));
  ASSERT_TRUE(theirs);
  const Bytes mine = c.to == "YV12" ? SwapChroma(*ours, c.toWidth, c.toHeight) : *ours;
  ASSERT_EQ(mine.size(), theirs->size());
  const auto a = CodeValues(c.to, mine);
  const auto b = CodeValues(c.to, *theirs);
  if (c.width == c.toWidth && c.height == c.toHeight)
    EXPECT_LE(LargestDifference(a, b), 1);
  else
    EXPECT_GE(Psnr(a, b, c.to == "P010" || c.to == "v210" ? 1023 : 255), 45.0);
  EXPECT_TRUE(converter.Logger()->Lines().empty());
}

std::string CaseName(const testing::TestParamInfo<ConversionCase>& info) {
  const ConversionCase& c = info.param;
  std::string name = c.from + "_to_" + c.to + "_" + std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, UccConverterAgainstFfmpeg,
    testing::Values(ConversionCase{"NV12", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "NV12", 96, 64, 96, 64},
                    ConversionCase{"I420", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "I420", 96, 64, 96, 64},
                    ConversionCase{"YV12", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "YV12", 96, 64, 96, 64},
                    ConversionCase{"P010", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "P010", 96, 64, 96, 64},
                    ConversionCase{"YUY2", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "YUY2", 96, 64, 96, 64},
                    ConversionCase{"UYVY", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "UYVY", 96, 64, 96, 64},
                    ConversionCase{"A64L", "NV12", 96, 64, 96, 64}, ConversionCase{"NV12", "A64L", 96, 64, 96, 64},
                    ConversionCase{"v210", "BGRA", 96, 64, 96, 64}, ConversionCase{"BGRA", "v210", 96, 64, 96, 64},
                    ConversionCase{"v210", "P010", 100, 64, 100, 64}, ConversionCase{"P010", "v210", 100, 64, 100, 64},
                    ConversionCase{"I420", "NV12", 96, 64, 96, 64}, ConversionCase{"AR10", "I420", 96, 64, 96, 64},
                    ConversionCase{"AB10", "BGRA", 96, 64, 96, 64}, ConversionCase{"R565", "I420", 96, 64, 96, 64},
                    ConversionCase{"I420", "R565", 96, 64, 96, 64}, ConversionCase{"R555", "BGRA", 96, 64, 96, 64},
                    ConversionCase{"NV12", "R555", 96, 64, 96, 64}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Scaled, UccConverterAgainstFfmpeg,
                         testing::Values(ConversionCase{"I420", "BGRA", 96, 64, 160, 90},
                                         ConversionCase{"NV12", "I420", 96, 64, 48, 32},
                                         ConversionCase{"v210", "P010", 192, 108, 96, 54},
                                         ConversionCase{"BGRA", "v210", 96, 64, 144, 96}),
                         CaseName);

// A picture of sharp colour edges (saturated blocks of a few pixels, both
// chroma samples far apart) over gradients in luma and chroma, laid out as
// fourCC at width x height with default strides; chroma is taken at the
// first pixel of each chroma block.
Bytes EdgesAndGradients(const std::string& fourCC, int width, int height) {
  const auto luma = [](int x, int y) { return (x / 5 + y / 3) % 2 ? 235 : 16 + (x * 7 + y * 3) % 220; };
  const auto chroma = [](int x, int y, bool v) {
    if ((x / 6 + y / 4) % 3 == 0) return v ? 16 : 240;
    if ((x / 6 + y / 4) % 3 == 1) return v ? 240 : 16;
    return 16 + ((v ? y * 5 : x * 3) % 225);
  };
  const auto at = [](int value) { return static_cast<std::uint8_t>(value); };
  Bytes frame;
  if (fourCC == "YUY2" || fourCC == "YVYU" || fourCC == "UYVY") {
    const bool lumaFirst = fourCC != "UYVY";
    const bool vFirst = fourCC == "YVYU";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; x += 2)
        for (const int sample :
             {lumaFirst ? luma(x, y) : chroma(x, y, vFirst), lumaFirst ? chroma(x, y, vFirst) : luma(x, y),
              lumaFirst ? luma(x + 1, y) : chroma(x, y, !vFirst), lumaFirst ? chroma(x, y, !vFirst) : luma(x + 1, y)})
          frame.push_back(at(sample));
    return frame;
  }
  const int across = fourCC == "I444" ? 1 : 2;
  const bool semiPlanar = fourCC == "NV12" || fourCC == "NV21";
  const int down = semiPlanar || fourCC == "I420" ? 2 : 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.push_back(at(luma(x, y)));
  const int chromaWidth = (width + across - 1) / across;
  const int chromaHeight = (height + down - 1) / down;
  if (semiPlanar) {
    const bool vFirst = fourCC == "NV21";
    for (int y = 0; y < chromaHeight; ++y)
      for (int x = 0; x < chromaWidth; ++x)
        for (const bool v : {vFirst, !vFirst}) frame.push_back(at(chroma(x * across, y * down, v)));
  } else {
    for (const bool v : {false, true})
      for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) frame.push_back(at(chroma(x * across, y * down, v)));
  }
  return frame;
}

struct SwsFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// How libswscale takes a source's colour.
struct SwsColour {
  int matrix = SWS_CS_ITU709;
  int fullRange = 0;
};

// libswscale's exact conversion, of colour in (BT.709 video range unless
// said otherwise), full range out, to a packed format of bytesPerPixel.
std::optional<Bytes> ExactConversion(const Bytes& frame, AVPixelFormat from, int width, int height, AVPixelFormat to,
                                     int toWidth, int toHeight, int bytesPerPixel, SwsColour colour = {}) {
  constexpr int kExact = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
  std::unique_ptr<SwsContext, SwsFree> context(
      sws_getContext(width, height, from, toWidth, toHeight, to, kExact, nullptr, nullptr, nullptr));
  const int* matrix = sws_getCoefficients(colour.matrix);
  if (!context || sws_setColorspaceDetails(context.get(), matrix, colour.fullRange, matrix, 1, 0, 1 << 16, 1 << 16) < 0)
    return std::nullopt;
  std::uint8_t* planes[4] = {};
  int pitches[4] = {};
  if (av_image_fill_arrays(planes, pitches, frame.data(), from, width, height, 1) < 0) return std::nullopt;
  Bytes result(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight) *
               static_cast<std::size_t>(bytesPerPixel));
  std::uint8_t* out[4] = {result.data()};
  const int outPitches[4] = {toWidth * bytesPerPixel};
  if (sws_scale(context.get(), planes, pitches, 0, height, out, outPitches) != toHeight) return std::nullopt;
  return result;
}

// libswscale's exact conversion to packed 8-bit RGB (toFourCC BGRA, RGBA or
// ARGB), except where a cubic's overshoot drives a saturated component far
// above white and that output wraps it to 0: there its 16-bit output holds.
std::optional<Bytes> ExactPackedRgb(const Bytes& frame, AVPixelFormat from, int width, int height,
                                    const std::string& toFourCC, AVPixelFormat to, int toWidth, int toHeight,
                                    SwsColour colour) {
  auto packed = ExactConversion(frame, from, width, height, to, toWidth, toHeight, 4, colour);
  const auto wide = ExactConversion(frame, from, width, height, AV_PIX_FMT_BGRA64LE, toWidth, toHeight, 8, colour);
  if (!packed || !wide) return std::nullopt;
  const std::string bgra = "BGRA";
  // BGR4 is BGRA with its fourth byte unused.
  const std::string order = toFourCC == "BGR4" ? bgra : toFourCC;
  for (std::size_t pixel = 0; pixel < packed->size() / 4; ++pixel)
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint16_t sample = 0;
      std::memcpy(&sample, wide->data() + pixel * 8 + k * 2, sizeof sample);
      std::uint8_t& level = (*packed)[pixel * 4 + order.find(bgra[k])];
      if (level == 0 && sample > 0xFF00) level = 0xFF;
    }
  return packed;
}

struct PackedRgbCase {
  std::string from;
  AVPixelFormat fromFormat;
  std::string to;
  AVPixelFormat toFormat;
  int width;
  int height;
  int toWidth;
  int toHeight;
};

std::string Described(const PackedRgbCase& c) {
  return c.from + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + c.to + " " +
         std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight);
}

// 8-bit YUV bound for packed RGB takes a faster road: the converter's own
// pass at the same size, libswscale's planar RGB when scaled; at sharp
// colour edges, gradients and sizes that fill no vector it keeps within one
// level of libswscale's exact conversion to the packed format.
TEST(UccConverterPackedRgb, FastRoutesStayWithinOneLevelOfTheExactOne) {
  const PackedRgbCase cases[] = {
      {"NV12", AV_PIX_FMT_NV12, "BGRA", AV_PIX_FMT_BGRA, 98, 62, 98, 62},
      {"NV12", AV_PIX_FMT_NV12, "RGBA", AV_PIX_FMT_RGBA, 34, 18, 34, 18},
      {"I420", AV_PIX_FMT_YUV420P, "BGRA", AV_PIX_FMT_BGRA, 250, 34, 250, 34},
      {"I420", AV_PIX_FMT_YUV420P, "BGR4", AV_PIX_FMT_BGR0, 66, 38, 66, 38},
      {"YUY2", AV_PIX_FMT_YUYV422, "BGRA", AV_PIX_FMT_BGRA, 98, 61, 98, 61},
      {"YVYU", AV_PIX_FMT_YVYU422, "RGBA", AV_PIX_FMT_RGBA, 70, 21, 70, 21},
      {"NV21", AV_PIX_FMT_NV21, "ARGB", AV_PIX_FMT_ARGB, 74, 46, 74, 46},
      {"UYVY", AV_PIX_FMT_UYVY422, "BGRA", AV_PIX_FMT_BGRA, 130, 33, 130, 33},
      {"UYVY", AV_PIX_FMT_UYVY422, "RGBA", AV_PIX_FMT_RGBA, 130, 33, 66, 17},
      {"I422", AV_PIX_FMT_YUV422P, "BGRA", AV_PIX_FMT_BGRA, 46, 29, 46, 29},
      {"I444", AV_PIX_FMT_YUV444P, "ARGB", AV_PIX_FMT_ARGB, 37, 23, 37, 23},
  };
  for (const PackedRgbCase& c : cases) {
    SCOPED_TRACE(Described(c));
    const Bytes picture = EdgesAndGradients(c.from, c.width, c.height);
    Converter converter;
    const auto ours = converter.Convert(c.from, picture, c.width, c.height, c.to, c.toWidth, c.toHeight);
    ASSERT_TRUE(ours);
    // Scaled packed pictures are still libswscale's own work, wrap and all.
    const bool scaled = c.width != c.toWidth || c.height != c.toHeight;
    const auto exact =
        scaled ? ExactConversion(picture, c.fromFormat, c.width, c.height, c.toFormat, c.toWidth, c.toHeight, 4)
               : ExactPackedRgb(picture, c.fromFormat, c.width, c.height, c.to, c.toFormat, c.toWidth, c.toHeight, {});
    ASSERT_TRUE(exact);
    ASSERT_EQ(ours->size(), exact->size());
    EXPECT_LE(LargestDifference(CodeValues(c.to, *ours), CodeValues(c.to, *exact)), 1);
  }

  // Every matrix in both ranges.
  struct ColourCase {
    std::int32_t matrix;  // H.273
    int range;
    SwsColour sws;
  };
  const ColourCase colours[] = {
      {1, platform::codecsdk::kUccRangeFull, {SWS_CS_ITU709, 1}},
      {6, platform::codecsdk::kUccRangeLimited, {SWS_CS_ITU601, 0}},
      {5, platform::codecsdk::kUccRangeFull, {SWS_CS_ITU601, 1}},
      {9, platform::codecsdk::kUccRangeLimited, {SWS_CS_BT2020, 0}},
      {7, platform::codecsdk::kUccRangeFull, {SWS_CS_SMPTE240M, 1}},
  };
  const Bytes picture = EdgesAndGradients("NV12", 98, 62);
  for (const ColourCase& c : colours) {
    SCOPED_TRACE("matrix " + std::to_string(c.matrix) + " range " + std::to_string(c.range));
    Converter converter;
    const auto ours = converter.Convert("NV12", picture, 98, 62, "BGRA", 98, 62, c.matrix, c.range);
    ASSERT_TRUE(ours);
    const auto exact = ExactPackedRgb(picture, AV_PIX_FMT_NV12, 98, 62, "BGRA", AV_PIX_FMT_BGRA, 98, 62, c.sws);
    ASSERT_TRUE(exact);
    EXPECT_LE(LargestDifference(CodeValues("BGRA", *ours), CodeValues("BGRA", *exact)), 1);
  }
}

// Samples of 0 and 255 in blocks of a few pixels, luma and chroma out of
// step, laid out as the 4:2:0 fourCC (NV12, NV21 or I420) at width x height:
// the strongest edges a full-range picture holds.
Bytes SaturatedBlocks(const std::string& fourCC, int width, int height) {
  const auto level = [](int x, int y, int phase) {
    return static_cast<std::uint8_t>((x / 3 + y / 2 + phase) % 2 ? 255 : 0);
  };
  Bytes frame;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.push_back(level(x, y, 0));
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  if (fourCC == "I420") {
    for (const int phase : {1, 0})
      for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) frame.push_back(level(x / 2, y, phase + x / 5));
    return frame;
  }
  for (int y = 0; y < chromaHeight; ++y)
    for (int x = 0; x < chromaWidth; ++x)
      for (const int phase : {1, 0}) frame.push_back(level(x / 2, y, phase + x / 5));
  return frame;
}

// 8-bit 4:2:0 YUV scaled into packed RGB takes the converter's own pass: up
// and down, odd sizes, sizes that fill no vector, every matrix in both
// ranges, sharp colour edges, it keeps within one level of libswscale's
// exact conversion.
TEST(UccConverterPackedRgb, ScaledRouteStaysWithinOneLevelOfTheExactOne) {
  struct ScaledCase : PackedRgbCase {
    std::int32_t matrix;  // H.273
    int range;
    SwsColour sws;
    bool saturated;  // SaturatedBlocks, else EdgesAndGradients
  };
  constexpr int kFull = platform::codecsdk::kUccRangeFull;
  constexpr int kLimited = platform::codecsdk::kUccRangeLimited;
  const ScaledCase cases[] = {
      {{"NV12", AV_PIX_FMT_NV12, "BGRA", AV_PIX_FMT_BGRA, 480, 270, 320, 180}, 1, kLimited, {SWS_CS_ITU709, 0}, false},
      {{"I420", AV_PIX_FMT_YUV420P, "ARGB", AV_PIX_FMT_ARGB, 98, 62, 67, 41}, 1, kLimited, {SWS_CS_ITU709, 0}, false},
      {{"NV12", AV_PIX_FMT_NV12, "BGRA", AV_PIX_FMT_BGRA, 102, 58, 67, 39}, 1, kFull, {SWS_CS_ITU709, 1}, true},
      {{"NV12", AV_PIX_FMT_NV12, "RGBA", AV_PIX_FMT_RGBA, 64, 48, 150, 97}, 6, kLimited, {SWS_CS_ITU601, 0}, false},
      {{"NV21", AV_PIX_FMT_NV21, "ARGB", AV_PIX_FMT_ARGB, 98, 78, 31, 201}, 5, kFull, {SWS_CS_ITU601, 1}, true},
      {{"I420", AV_PIX_FMT_YUV420P, "BGRA", AV_PIX_FMT_BGRA, 250, 34, 17, 15}, 9, kLimited, {SWS_CS_BT2020, 0}, false},
      {{"I420", AV_PIX_FMT_YUV420P, "BGR4", AV_PIX_FMT_BGR0, 34, 18, 67, 35}, 7, kFull, {SWS_CS_SMPTE240M, 1}, true},
      {{"I420", AV_PIX_FMT_YUV420P, "RGBA", AV_PIX_FMT_RGBA, 128, 72, 128, 31}, 4, kLimited, {SWS_CS_FCC, 0}, false},
      {{"NV12", AV_PIX_FMT_NV12, "BGRA", AV_PIX_FMT_BGRA, 46, 100, 91, 100}, 9, kFull, {SWS_CS_BT2020, 1}, false},
  };
  for (const ScaledCase& c : cases) {
    SCOPED_TRACE(Described(c) + " matrix " + std::to_string(c.matrix) + " range " + std::to_string(c.range));
    const Bytes picture =
        c.saturated ? SaturatedBlocks(c.from, c.width, c.height) : EdgesAndGradients(c.from, c.width, c.height);
    Converter converter;
    const auto ours =
        converter.Convert(c.from, picture, c.width, c.height, c.to, c.toWidth, c.toHeight, c.matrix, c.range);
    ASSERT_TRUE(ours);
    const auto exact =
        ExactPackedRgb(picture, c.fromFormat, c.width, c.height, c.to, c.toFormat, c.toWidth, c.toHeight, c.sws);
    ASSERT_TRUE(exact);
    ASSERT_EQ(ours->size(), exact->size());
    EXPECT_LE(LargestDifference(CodeValues(c.to, *ours), CodeValues(c.to, *exact)), 1);
  }
}

// A 16-bit value taken to 10 bits and back moves by up to half a 10-bit
// step (32) plus the low bits the widening repeats from the top (63).
constexpr int kTenBitStep = 96;
// v210 has no codes below 4 or above 1019.
constexpr int kV210Reserved = 4;

struct RoundTripCase {
  std::string source;
  std::string through;
  int tolerance;  // in the source's code values
};

// Formats libswscale cannot handle go through kernels of our own; a picture
// taken through one and back keeps its samples.
TEST(UccConverterKernels, RoundTripsKeepTheSamples) {
  const RoundTripCase cases[] = {
      {"W410", "Y410", 0},
      {"W416", "Y416", 0},
      {"W210", "Y210", 0},
      {"W216", "Y216", 0},
      {"W210", "v210", kV210Reserved},
      {"A64L", "b64a", 0},
      {"A64L", "AB10", kTenBitStep},
      {"A64L", "AR10", kTenBitStep},
      {std::string("PYA\x08", 4), "AYUV", 0},
      {std::string("PYA\x08", 4), "VUYA", 0},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 3) + " through " + c.through);
    const auto pattern = MakeTestPattern(LayoutOf(c.source), 96, 64);
    ASSERT_TRUE(pattern);
    Converter converter;
    const auto there = converter.Convert(c.source, *pattern, 96, 64, c.through, 96, 64);
    ASSERT_TRUE(there);
    const auto back = converter.Convert(c.through, *there, 96, 64, c.source, 96, 64);
    ASSERT_TRUE(back);
    EXPECT_LE(LargestDifference(CodeValues(c.source, *back), CodeValues(c.source, *pattern)), c.tolerance);
  }
}

Bytes Samples16(std::initializer_list<std::pair<std::size_t, std::uint16_t>> runs) {
  Bytes bytes;
  for (const auto& [count, value] : runs)
    for (std::size_t i = 0; i < count; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(value));
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
  return bytes;
}

std::uint32_t FirstWord(const Bytes& bytes) { return Word(bytes, 0, 4); }

// Where each packed layout keeps its components, seen on one flat pixel.
TEST(UccConverterKernels, PackedComponentPlaces) {
  Bytes yuva = {16, 128, 128, 255};  // PYA+8 planes of one pixel: Y, U, V, A
  Converter converter;
  const std::string pya8("PYA\x08", 4);
  EXPECT_EQ(converter.Convert(pya8, yuva, 1, 1, "AYUV", 1, 1), (Bytes{128, 128, 16, 255})) << "V, U, Y, A";
  EXPECT_EQ(converter.Convert(pya8, yuva, 1, 1, "VUYA", 1, 1), (Bytes{255, 16, 128, 128})) << "A, Y, U, V";
  const auto y410 = converter.Convert(pya8, yuva, 1, 1, "Y410", 1, 1);
  ASSERT_TRUE(y410);
  EXPECT_EQ(FirstWord(*y410), 512u | 64u << 10 | 512u << 20 | 3u << 30);
  const Bytes red = Samples16({{1, 0}, {1, 0}, {1, 0xFFFF}, {1, 0xFFFF}});  // A64L: B, G, R, A
  const auto ab10 = converter.Convert("A64L", red, 1, 1, "AB10", 1, 1);
  const auto ar10 = converter.Convert("A64L", red, 1, 1, "AR10", 1, 1);
  const auto b64a = converter.Convert("A64L", red, 1, 1, "b64a", 1, 1);
  ASSERT_TRUE(ab10 && ar10 && b64a);
  EXPECT_EQ(FirstWord(*ab10), 1023u | 3u << 30) << "red in the low bits";
  EXPECT_EQ(*b64a, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})) << "A, R, G, B big-endian";
  EXPECT_EQ(FirstWord(*ar10), 1023u << 20 | 3u << 30) << "red in the high bits";
}

void ExpectGrey(const Bytes& bgra, int level) {
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    ASSERT_NEAR(bgra[i], level, 1) << i;
    ASSERT_NEAR(bgra[i + 1], level, 1) << i;
    ASSERT_NEAR(bgra[i + 2], level, 1) << i;
  }
}

// The W formats keep their samples in the low bits: a 10-bit video black is
// 64 and white 940, as the decoders write them.
TEST(UccConverterLevels, TenBitFixtureKeepsBlackAndWhite) {
  struct Level {
    const char* colour;
    std::uint16_t luma;
    int rgb;
  };
  for (const Level& level : {Level{"black", 64, 0}, Level{"white", 940, 255}}) {
    SCOPED_TRACE(level.colour);
    const auto fixture = MakeFlatColour(level.colour, {"yuv420p10le"}, 32, 16);
    ASSERT_TRUE(fixture);
    ASSERT_EQ(Word(*fixture, 0, 2), level.luma) << "ffmpeg's 10-bit samples";
    Converter converter;
    const auto bgra = converter.Convert("W010", *fixture, 32, 16, "BGRA", 32, 16);
    ASSERT_TRUE(bgra);
    ExpectGrey(*bgra, level.rgb);
    const auto p010 = converter.Convert("W010", *fixture, 32, 16, "P010", 32, 16);
    ASSERT_TRUE(p010);
    EXPECT_EQ(Word(*p010, 0, 2), static_cast<std::uint32_t>(level.luma) << 6);
    EXPECT_EQ(Word(*p010, 32 * 16, 2), 512u << 6) << "neutral chroma";

    const Bytes grey(32 * 16 * 4, static_cast<std::uint8_t>(level.rgb));
    const auto w010 = converter.Convert("BGRA", grey, 32, 16, "W010", 32, 16);
    ASSERT_TRUE(w010);
    EXPECT_EQ(Word(*w010, 0, 2), level.luma);
    EXPECT_EQ(Word(*w010, 32 * 16, 2), 512u);
  }
}

TEST(UccConverterLevels, DepthsWithoutALibswscaleFormat) {
  for (const auto& [depth, fourCC] : {std::pair{11, "W011"}, std::pair{13, "W013"}, std::pair{15, "W015"}}) {
    SCOPED_TRACE(fourCC);
    const int shift = depth - 8;
    const auto black = static_cast<std::uint16_t>(16 << shift);
    const auto white = static_cast<std::uint16_t>(235 << shift);
    const auto chroma = static_cast<std::uint16_t>(128 << shift);
    Converter converter;
    const auto low = converter.Convert(fourCC, Samples16({{32, black}, {32, white}, {32, chroma}}), 8, 8, "BGRA", 8, 8);
    ASSERT_TRUE(low);
    ExpectGrey(Bytes(low->begin(), low->begin() + 4 * 32), 0);
    ExpectGrey(Bytes(low->begin() + 4 * 32, low->end()), 255);
    const Bytes white8(8 * 8 * 4, 255);
    const auto back = converter.Convert("BGRA", white8, 8, 8, fourCC, 8, 8);
    ASSERT_TRUE(back);
    EXPECT_NEAR(Word(*back, 0, 2), white, 1 << (depth - 10));
  }
}

TEST(UccConverterRefusals, FramesTheConverterCannotTake) {
  Converter converter;
  EXPECT_FALSE(converter.Convert("Y411", Bytes(384), 16, 16, "BGRA", 16, 16)) << "no route for Y411";
  EXPECT_TRUE(converter.Logger()->Contains(RecordingLogger::Level::Error, L"pixel format not supported"));

  auto handle = std::unique_ptr<platform::codecsdk::UccConverter, Handle>(platform::codecsdk::UCC_Create(nullptr));
  ASSERT_TRUE(handle);
  Bytes source(64 * 4 * 4);
  Bytes destination(64 * 4 * 4);
  UccFrameDescriptor layout;
  ASSERT_EQ(FillUccFrameDescriptor(&layout, 64, 4, Code("BGRA"), nullptr), 0);
  UccFrame from;
  UccFrame to;
  ASSERT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&from, source.data(), &layout), 0);
  ASSERT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&to, destination.data(), &layout), 0);
  UccSettings settings{};
  EXPECT_EQ(platform::codecsdk::UCC_Transform(handle.get(), &to, &from, &settings), 0);

  UccFrame shortRows = to;
  shortRows.stride[0] = 64 * 4 - 1;
  EXPECT_EQ(platform::codecsdk::UCC_Transform(handle.get(), &shortRows, &from, &settings), 1);
  UccFrame noMemory = from;
  noMemory.plane[0] = nullptr;
  EXPECT_EQ(platform::codecsdk::UCC_Transform(handle.get(), &to, &noMemory, &settings), 1);
  UccFrame badRange = from;
  badRange.range = 3;
  EXPECT_EQ(platform::codecsdk::UCC_CheckSettings(nullptr, &to, &badRange, &settings, 1), 1);
  UccSettings deinterlace{};
  deinterlace.deinterlaceMethod = 4;  // no such method
  EXPECT_EQ(platform::codecsdk::UCC_CheckSettings(nullptr, &to, &from, &deinterlace, 1), 1);
  EXPECT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&to, nullptr, &layout), 1);
  EXPECT_EQ(platform::codecsdk::UCC_Transform(nullptr, &to, &from, &settings), 1);
}

// ffmpeg reads Y210 but cannot write it: our Y210 of a 10-bit pattern must
// read back through ffmpeg as it does through the converter.
TEST(UccConverterKernels, Y210AsFfmpegReadsIt) {
  const auto pattern = MakeTestPattern({"yuv422p10le"}, 96, 64);
  ASSERT_TRUE(pattern);
  Converter converter;
  const auto y210 = converter.Convert("W210", *pattern, 96, 64, "Y210", 96, 64);
  ASSERT_TRUE(y210);
  const auto ours = converter.Convert("Y210", *y210, 96, 64, "BGRA", 96, 64);
  const auto theirs = ConvertWithFfmpeg(*y210, {"y210le"}, 96, 64, "tv", {"bgra"}, 96, 64, "pc");
  ASSERT_TRUE(ours && theirs);
  EXPECT_LE(LargestDifference(CodeValues("BGRA", *ours), CodeValues("BGRA", *theirs)), 1);
}

// Top-field lines black with neutral chroma, bottom-field lines white with a
// strong colour: each field of 4:2:0 keeps chroma rows of its own.
Bytes InterlacedI420(int width, int height) {
  const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Bytes frame(luma * 3 / 2);
  for (int y = 0; y < height; ++y)
    std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                static_cast<std::uint8_t>(y % 2 == 0 ? 16 : 235));
  for (int plane = 0; plane < 2; ++plane)
    for (int y = 0; y < height / 2; ++y)
      std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(luma + plane * luma / 4 + y * width / 2), width / 2,
                  static_cast<std::uint8_t>(y % 2 == 0 ? 128 : (plane == 0 ? 90 : 240)));
  return frame;
}

TEST(UccConverterFields, InterlacedChromaStaysInItsField) {
  const int width = 16;
  const int height = 16;
  Bytes source = InterlacedI420(width, height);
  UccFrameDescriptor from;
  UccFrameDescriptor to;
  ASSERT_EQ(FillUccFrameDescriptor(&from, width, height, Code("I420"), nullptr), 0);
  ASSERT_EQ(FillUccFrameDescriptor(&to, width, height, Code("YUY2"), nullptr), 0);
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "taken as progressive" : "interlaced");
    Bytes result(static_cast<std::size_t>(to.size));
    UccFrame in;
    UccFrame out;
    ASSERT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&in, source.data(), &from), 0);
    ASSERT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&out, result.data(), &to), 0);
    in.progressive = progressive ? 1 : 0;
    out.progressive = progressive ? 1 : 0;
    UccSettings settings{};
    std::unique_ptr<platform::codecsdk::UccConverter, Handle> handle(platform::codecsdk::UCC_Create(nullptr));
    ASSERT_EQ(platform::codecsdk::UCC_Transform(handle.get(), &out, &in, &settings), 0);
    int largestMix = 0;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = result.data() + y * to.stride[0];
      const int u = y % 2 == 0 ? 128 : 90;
      const int v = y % 2 == 0 ? 128 : 240;
      for (int x = 0; x < width; x += 2)
        largestMix = std::max({largestMix, std::abs(row[2 * x + 1] - u), std::abs(row[2 * x + 3] - v)});
    }
    if (progressive) {
      EXPECT_GT(largestMix, 20) << "lines of both fields share chroma rows";
    } else {
      EXPECT_LE(largestMix, 1);
    }
  }
}

// I420 and YV12 become NV12 sample for sample, whatever the size, the
// strides, where the rows start and the fields: the luma as it was, the
// chroma interleaved U, V, and nothing written beyond a row's samples. The
// pictures of 1024 x 512 and up are large enough to have their rows streamed.
static_assert(1024 * 512 >= platform::codecsdk::kStreamedLumaBytes);
TEST(UccConverterLayouts, PlanarChromaInterleavedIntoNv12) {
  struct Case {
    const char* fourCC;
    int width;
    int height;
    bool progressive;
    INT lumaStride;     // of the NV12 frame, 0 for its default
    std::size_t shift;  // bytes the NV12 frame starts after an allocation's start
  };
  constexpr Case kCases[] = {
      {"I420", 96, 64, true, 0, 0},       {"YV12", 96, 64, true, 0, 0},       {"I420", 98, 62, false, 0, 0},
      {"I420", 34, 18, true, 0, 0},       {"YV12", 2, 2, true, 0, 0},         {"I420", 1024, 512, true, 0, 0},
      {"YV12", 1920, 1080, true, 0, 0},   {"I420", 1938, 546, true, 1952, 0}, {"I420", 1030, 520, true, 1096, 8},
      {"I420", 1280, 720, true, 1288, 0}, {"I420", 1920, 1080, false, 0, 0},  {"I420", 1096, 518, true, 0, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.fourCC) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " stride " +
                 std::to_string(c.lumaStride) + " shift " + std::to_string(c.shift));
    UccFrameDescriptor from;
    UccFrameDescriptor to;
    const INT strides[4] = {c.lumaStride, 0, 0, 0};
    ASSERT_EQ(FillUccFrameDescriptor(&from, c.width, c.height, Code(c.fourCC), nullptr), 0);
    ASSERT_EQ(FillUccFrameDescriptor(&to, c.width, c.height, Code("NV12"), strides), 0);
    Bytes source(static_cast<std::size_t>(from.size));
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + i / 251);
    constexpr std::uint8_t kUntouched = 0xAA;
    Bytes allocation(static_cast<std::size_t>(to.size) + c.shift, kUntouched);
    std::uint8_t* const result = allocation.data() + c.shift;
    UccFrame in;
    UccFrame out;
    ASSERT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&in, source.data(), &from), 0);
    ASSERT_EQ(platform::codecsdk::UCC_InitFrameBuffer(&out, result, &to), 0);
    in.progressive = out.progressive = c.progressive ? 1 : 0;
    UccSettings settings{};
    std::unique_ptr<platform::codecsdk::UccConverter, Handle> handle(platform::codecsdk::UCC_Create(nullptr));
    ASSERT_EQ(platform::codecsdk::UCC_Transform(handle.get(), &out, &in, &settings), 0);

    const auto at = [](const std::uint8_t* frame, const UccFrameDescriptor& layout, int plane, int row, int column) {
      return frame[static_cast<std::size_t>(layout.offset[plane] + row * layout.stride[plane] + column)];
    };
    // YV12 keeps V before U.
    const int uPlane = std::string(c.fourCC) == "YV12" ? 2 : 1;
    const int chromaWidth = (c.width + 1) / 2;
    int wrong = 0;
    int overwritten = 0;
    for (int row = 0; row < c.height; ++row) {
      for (int x = 0; x < c.width; ++x) wrong += at(result, to, 0, row, x) != at(source.data(), from, 0, row, x);
      for (int x = c.width; x < to.stride[0]; ++x) overwritten += at(result, to, 0, row, x) != kUntouched;
    }
    for (int row = 0; row < (c.height + 1) / 2; ++row) {
      for (int x = 0; x < chromaWidth; ++x) {
        wrong += at(result, to, 1, row, 2 * x) != at(source.data(), from, uPlane, row, x);
        wrong += at(result, to, 1, row, 2 * x + 1) != at(source.data(), from, 3 - uPlane, row, x);
      }
      for (int x = 2 * chromaWidth; x < to.stride[1] && to.offset[1] + row * to.stride[1] + x < to.size; ++x)
        overwritten += at(result, to, 1, row, x) != kUntouched;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(overwritten, 0);
  }
}

}  // namespace

namespace {

constexpr int kLayoutWidth = 96;
constexpr int kLayoutHeight = 64;

// VYUY from a UYVY frame: Cb and Cr of each pixel pair exchanged.
Bytes VyuyFromUyvy(const Bytes& uyvy) {
  Bytes vyuy = uyvy;
  for (std::size_t i = 0; i + 3 < vyuy.size(); i += 4) std::swap(vyuy[i], vyuy[i + 2]);
  return vyuy;
}

// Y41P from 411P planes: per eight pixels U0 Y0 V0 Y1 U4 Y2 V4 Y3 Y4 Y5 Y6 Y7.
Bytes Y41PFrom411P(const Bytes& planar) {
  const std::size_t w = kLayoutWidth;
  const std::size_t h = kLayoutHeight;
  const std::uint8_t* luma = planar.data();
  const std::uint8_t* u = luma + w * h;
  const std::uint8_t* v = u + w / 4 * h;
  Bytes packed;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; x += 8) {
      const std::uint8_t* l = luma + y * w + x;
      const std::size_t c = y * (w / 4) + x / 4;
      packed.insert(packed.end(), {u[c], l[0], v[c], l[1], u[c + 1], l[2], v[c + 1], l[3], l[4], l[5], l[6], l[7]});
    }
  return packed;
}

// The IMC layouts from I420 planes: IMC1 and IMC3 start each plane on a
// 16-row boundary at the luma's pitch, IMC2 and IMC4 keep both chroma planes
// side by side in the rows below the luma; IMC1 and IMC2 put V first.
Bytes ImcFromI420(const std::string& fourCC, const Bytes& i420) {
  const std::size_t w = kLayoutWidth;
  const std::size_t h = kLayoutHeight;
  const auto rows16 = [](std::size_t n) { return (n + 15) / 16 * 16; };
  const std::uint8_t* u = i420.data() + w * h;
  const std::uint8_t* v = u + w / 2 * (h / 2);
  const bool vFirst = fourCC == "IMC1" || fourCC == "IMC2";
  const bool sideBySide = fourCC == "IMC2" || fourCC == "IMC4";
  const std::size_t first = w * rows16(h);
  const std::size_t second = sideBySide ? w * h + w / 2 : w * rows16(rows16(h) + h / 2);
  const std::size_t firstOffset = sideBySide ? w * h : first;
  Bytes imc(sideBySide ? w * h * 3 / 2 : w * (rows16(rows16(h) + h / 2) + h / 2), 0);
  std::copy(i420.begin(), i420.begin() + static_cast<std::ptrdiff_t>(w * h), imc.begin());
  for (std::size_t y = 0; y < h / 2; ++y)
    for (std::size_t x = 0; x < w / 2; ++x) {
      imc[firstOffset + y * w + x] = (vFirst ? v : u)[y * (w / 2) + x];
      imc[second + y * w + x] = (vFirst ? u : v)[y * (w / 2) + x];
    }
  return imc;
}

struct LayoutCase {
  std::string fourCC;
  std::string planar;  // the FourCC libswscale reads, holding the same samples
  Bytes (*arrange)(const std::string& fourCC, const Bytes& planar);
};

}  // namespace

// Layouts libswscale has no format for hold the samples of one it has: the
// frame must give back those samples exactly, be written from them exactly,
// and convert as libswscale converts the planar frame.
TEST(UccConverterLayouts, SamplesOfTheLibswscaleLayoutAndItsConversion) {
  const LayoutCase cases[] = {
      {"VYUY", "UYVY", [](const std::string&, const Bytes& b) { return VyuyFromUyvy(b); }},
      {"Y41P", "411P", [](const std::string&, const Bytes& b) { return Y41PFrom411P(b); }},
      {"IMC1", "I420", &ImcFromI420},
      {"IMC2", "I420", &ImcFromI420},
      {"IMC3", "I420", &ImcFromI420},
      {"IMC4", "I420", &ImcFromI420},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.fourCC);
    const auto pattern = MakeTestPattern(LayoutOf(c.planar), kLayoutWidth, kLayoutHeight);
    ASSERT_TRUE(pattern);
    const Bytes frame = c.arrange(c.fourCC, *pattern);
    Converter converter;
    EXPECT_EQ(converter.Convert(c.fourCC, frame, kLayoutWidth, kLayoutHeight, c.planar, kLayoutWidth, kLayoutHeight),
              pattern)
        << "read";
    const auto written =
        converter.Convert(c.planar, *pattern, kLayoutWidth, kLayoutHeight, c.fourCC, kLayoutWidth, kLayoutHeight);
    ASSERT_TRUE(written);
    EXPECT_EQ(converter.Convert(c.fourCC, *written, kLayoutWidth, kLayoutHeight, c.planar, kLayoutWidth, kLayoutHeight),
              pattern)
        << "written";
    const auto ours =
        converter.Convert(c.fourCC, frame, kLayoutWidth, kLayoutHeight, "BGRA", kLayoutWidth, kLayoutHeight);
    const auto theirs = ConvertWithFfmpeg(*pattern, LayoutOf(c.planar), kLayoutWidth, kLayoutHeight, "tv", {"bgra"},
                                          kLayoutWidth, kLayoutHeight, "pc");
    ASSERT_TRUE(ours && theirs);
    EXPECT_LE(LargestDifference(CodeValues("BGRA", *ours), CodeValues("BGRA", *theirs)), 1);
    EXPECT_TRUE(converter.Logger()->Lines().empty());
  }
}

// 410P keeps one chroma row for two picture rows: read, each is taken for
// both; written, the two rows' samples are averaged.
TEST(UccConverterLayouts, QuarterWidthHalfHeightChroma) {
  const Bytes luma = {16, 30, 60, 90, 120, 150, 180, 235, 20, 40, 60, 80, 100, 120, 140, 160};
  Bytes frame410 = luma;
  frame410.insert(frame410.end(), {100, 200, 50, 150});  // U, then V: one row of two samples each
  Bytes expected411 = luma;
  expected411.insert(expected411.end(), {100, 200, 100, 200, 50, 150, 50, 150});
  Converter converter;
  EXPECT_EQ(converter.Convert("410P", frame410, 8, 2, "411P", 8, 2), expected411);

  Bytes frame411 = luma;
  frame411.insert(frame411.end(), {10, 20, 11, 40, 128, 255, 129, 0});
  Bytes expected410 = luma;
  expected410.insert(expected410.end(), {11, 30, 129, 128});
  EXPECT_EQ(converter.Convert("411P", frame411, 8, 2, "410P", 8, 2), expected410);
}

// Two rows of the same samples per plane, planes in order.
Bytes TwoRowsEach(std::initializer_list<Bytes> planes) {
  Bytes frame;
  for (const Bytes& plane : planes)
    for (int row = 0; row < 2; ++row) frame.insert(frame.end(), plane.begin(), plane.end());
  return frame;
}

// Y211 and 211P keep one luma sample for two pixels: read, each is taken for
// both; written, the two pixels' samples are averaged.
TEST(UccConverterLayouts, HalfWidthLuma) {
  const Bytes read411 = TwoRowsEach({{20, 20, 40, 40, 60, 60, 80, 80}, {100, 110}, {120, 130}});
  const Bytes written411 = TwoRowsEach({{10, 21, 30, 30, 50, 61, 255, 0}, {1, 2}, {3, 4}});
  struct Case {
    std::string fourCC;
    Bytes read;     // holding read411
    Bytes written;  // from written411
  };
  const Case cases[] = {
      {"211P", TwoRowsEach({{20, 40, 60, 80}, {100, 110}, {120, 130}}),
       TwoRowsEach({{16, 30, 56, 128}, {1, 2}, {3, 4}})},
      {"Y211", TwoRowsEach({{20, 100, 40, 120, 60, 110, 80, 130}}), TwoRowsEach({{16, 1, 30, 3, 56, 2, 128, 4}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourCC);
    Converter converter;
    EXPECT_EQ(converter.Convert(c.fourCC, c.read, 8, 2, "411P", 8, 2), read411);
    EXPECT_EQ(converter.Convert("411P", written411, 8, 2, c.fourCC, 8, 2), c.written);
  }
}

// CLJR as FFmpeg's decoder reads it: per word from the top 5-bit Y3 to Y0,
// then 6-bit U and V; luma widened with its top bits repeated, chroma by
// two zero bits.
TEST(UccConverterLayouts, CljrWords) {
  const Bytes cljr = TwoRowsEach({{0x20, 0xC2, 0x16, 0x4A, 0xFF, 0xFF, 0xFF, 0xC0}});
  const Bytes planar = TwoRowsEach({{8, 8, 24, 33, 255, 255, 255, 255}, {100, 252}, {40, 0}});
  Converter converter;
  EXPECT_EQ(converter.Convert("CLJR", cljr, 8, 2, "411P", 8, 2), planar);
  EXPECT_EQ(converter.Convert("411P", planar, 8, 2, "CLJR", 8, 2), cljr);
}

namespace {

// The samples of an xyz12le frame (high bits) in the low bits, or their top
// eight bits.
Bytes XyzFromFfmpeg(const Bytes& xyz12le, int depth) {
  Bytes ours;
  for (std::size_t i = 0; i < xyz12le.size() / 2; ++i) {
    const std::uint32_t sample = Word(xyz12le, i, 2) >> 4;
    if (depth == 8) {
      ours.push_back(static_cast<std::uint8_t>(sample >> 4));
    } else {
      ours.push_back(static_cast<std::uint8_t>(sample));
      ours.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
  }
  return ours;
}

// An 8-bit XYZ frame as xyz12le, each sample's top bits repeated below.
Bytes Xyz12leFromEightBits(const Bytes& xyz8) {
  Bytes xyz12le;
  for (const std::uint8_t sample : xyz8) {
    const std::uint32_t wide = (std::uint32_t{sample} << 4 | sample >> 4) << 4;
    xyz12le.push_back(static_cast<std::uint8_t>(wide));
    xyz12le.push_back(static_cast<std::uint8_t>(wide >> 8));
  }
  return xyz12le;
}

}  // namespace

// XYZ keeps its samples in the low bits (12 bits) or in bytes (8 bits);
// libswscale's xyz12le keeps them in the high bits. Both ways the converter
// must match libswscale's conversion of the same samples.
TEST(UccConverterLayouts, XyzAsLibswscaleConvertsIt) {
  const auto pattern = MakeTestPattern({"xyz12le"}, kLayoutWidth, kLayoutHeight);
  const auto bgra = MakeTestPattern({"bgra"}, kLayoutWidth, kLayoutHeight);
  ASSERT_TRUE(pattern && bgra);
  for (const int depth : {8, 12}) {
    SCOPED_TRACE(depth);
    const std::string fourCC("XYZ" + std::string(1, static_cast<char>(depth)));
    const Bytes frame = XyzFromFfmpeg(*pattern, depth);
    const Bytes reference = depth == 8 ? Xyz12leFromEightBits(frame) : *pattern;
    Converter converter;
    const auto ours =
        converter.Convert(fourCC, frame, kLayoutWidth, kLayoutHeight, "BGRA", kLayoutWidth, kLayoutHeight);
    const auto theirs = ConvertWithFfmpeg(reference, {"xyz12le"}, kLayoutWidth, kLayoutHeight, "pc", {"bgra"},
                                          kLayoutWidth, kLayoutHeight, "pc");
    ASSERT_TRUE(ours && theirs);
    EXPECT_LE(LargestDifference(CodeValues("BGRA", *ours), CodeValues("BGRA", *theirs)), 1) << "read";

    const auto written =
        converter.Convert("BGRA", *bgra, kLayoutWidth, kLayoutHeight, fourCC, kLayoutWidth, kLayoutHeight);
    const auto expected = ConvertWithFfmpeg(*bgra, {"bgra"}, kLayoutWidth, kLayoutHeight, "pc", {"xyz12le"},
                                            kLayoutWidth, kLayoutHeight, "pc");
    ASSERT_TRUE(written && expected);
    const Bytes expectedOurs = XyzFromFfmpeg(*expected, depth);
    const auto samples = [depth](const Bytes& b) { return depth == 8 ? CodeValues("GRAY", b) : CodeValues("W012", b); };
    EXPECT_LE(LargestDifference(samples(*written), samples(expectedOurs)), 1) << "written";
    EXPECT_TRUE(converter.Logger()->Lines().empty());
  }
}
