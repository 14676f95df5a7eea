/*
 * Checks scaling, cropping, letterboxing and pixel format conversion, through raw buffers and
 * through frames. Scaled pictures are held against ffmpeg's result for the same input, while line
 * cuts, separate planes and textures are compared byte for byte with the source or with another
 * route through the converter. Destinations whose bars or refusals matter are filled with 0xAA
 * first, so that untouched bytes can be told from painted ones. Refused input is checked by its
 * result code and by the messages a recording logger collected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FfmpegReference.h"
#include "RovaFileReader.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/FormatRecords.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

constexpr UINT64 k4x3 = RovaMakePair(4, 3);
constexpr UINT64 k16x9 = RovaMakePair(16, 9);
constexpr INT kTopFirst = 0, kBottomFirst = 1, kProgressive = 2;
constexpr INT kLetterbox = 0, kCrop = 1, kStretch = 2;
// Goes right after the size in a scale filter, so it starts with a colon, and further options
// follow it with colons of their own. It must stay above the case table: globals of one source
// file are initialised from top to bottom, and the table's strings are built from it.
const std::string kFlags = ":flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp";

ComPtr<IRovaStretch> MakeStretch(IRovaLogger* logger = nullptr) {
  ComPtr<IRovaStretch> stretch;
  EXPECT_EQ(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), logger), S_OK);
  return stretch;
}

// Bytes of a picture with default pitches.
std::size_t PictureBytes(UINT fourCC, INT width, INT height) {
  switch (fourCC) {
    case VideoFourCC_I420:
    case VideoFourCC_NV12:
      return std::size_t(width) * height * 3 / 2;
    case VideoFourCC_UYVY:
      return std::size_t(width) * height * 2;
    default:
      return std::size_t(width) * height * 4;
  }
}

INT PitchOf(UINT fourCC, INT width) {
  return fourCC == VideoFourCC_UYVY ? 2 * width : fourCC == VideoFourCC_BGRA ? 4 * width : width;
}

// The four-character code and ffmpeg's format name must mean the same byte layout, because one
// input buffer is handed to both converters.
struct Side {
  UINT fourCC;
  const char* pixelFormat;
  INT width;
  INT height;
  UINT64 displayAspectRatio;
};

// The filters must repeat the geometry the mode should produce. A 4:3 picture in 1280x720 is 720 *
// 4 / 3 = 960 wide, leaving bars of (1280 - 960) / 2 = 160. Cropped instead, 640 columns at 16:9
// keep 360 rows, starting at (480 - 360) / 2 = 60. A 16:9 picture in 640x480 is 360 rows high with
// bars of 60.
struct FfmpegCase {
  const char* name;
  Side source;
  Side destination;
  INT mode;
  std::string filters;
};

bool ColourBytes(std::size_t index) { return index % 4 != 3; }

const FfmpegCase kFfmpegCases[] = {
    {"4:3 pillarboxed in 16:9",
     {VideoFourCC_I420, "yuv420p", 640, 480, k4x3},
     {VideoFourCC_BGRA, "bgra", 1280, 720, k16x9},
     kLetterbox,
     "scale=960:720" + kFlags + ":in_color_matrix=bt601:in_range=tv:out_range=pc,pad=1280:720:160:0:black"},
    {"4:3 cropped into 16:9",
     {VideoFourCC_I420, "yuv420p", 640, 480, k4x3},
     {VideoFourCC_BGRA, "bgra", 1280, 720, k16x9},
     kCrop,
     "crop=640:360:0:60,scale=1280:720" + kFlags + ":in_color_matrix=bt601:in_range=tv:out_range=pc"},
    {"4:3 stretched over 16:9",
     {VideoFourCC_I420, "yuv420p", 640, 480, k4x3},
     {VideoFourCC_BGRA, "bgra", 1280, 720, k16x9},
     kStretch,
     "scale=1280:720" + kFlags + ":in_color_matrix=bt601:in_range=tv:out_range=pc"},
    {"16:9 letterboxed in 4:3",
     {VideoFourCC_NV12, "nv12", 1280, 720, k16x9},
     {VideoFourCC_NV12, "nv12", 640, 480, k4x3},
     kLetterbox,
     "scale=640:360" + kFlags + ":in_color_matrix=bt709:out_color_matrix=bt601,pad=640:480:0:60:black"},
    {"1080p NV12 to 720p BGRA",
     {VideoFourCC_NV12, "nv12", 1920, 1080, k16x9},
     {VideoFourCC_BGRA, "bgra", 1280, 720, k16x9},
     kLetterbox,
     "scale=1280:720" + kFlags + ":in_color_matrix=bt709:in_range=tv:out_range=pc"},
};

// ffmpeg's crop, scale and pad of the same raw picture; the alpha of RGB
// bars differs (ours are transparent black, ffmpeg's opaque) and is left out.
TEST(Stretch, MatchesFfmpegsCropScaleAndPad) {
  // One object runs all the cases in turn, so nothing may stick from the sizes, formats or mode of
  // the case before.
  const auto stretch = MakeStretch();
  for (const FfmpegCase& c : kFfmpegCases) {
    SCOPED_TRACE(c.name);
    const Side& from = c.source;
    const Side& to = c.destination;
    auto input = FfmpegPattern(from.pixelFormat, from.width, from.height);
    ASSERT_TRUE(input);
    // ffmpeg's raw output has to be tightly packed, since the pitches passed below leave no room
    // for padding.
    ASSERT_EQ(input->size(), PictureBytes(from.fourCC, from.width, from.height));
    const auto reference = FfmpegFiltered(*input, from.pixelFormat, from.width, from.height, c.filters, to.pixelFormat);
    ASSERT_TRUE(reference);
    Bytes ours(PictureBytes(to.fourCC, to.width, to.height), 0xAA);
    ASSERT_EQ(ours.size(), reference->size());
    ASSERT_EQ(stretch->StretchRaw(from.fourCC, input->data(), from.width, PitchOf(from.fourCC, from.width), from.height,
                                  from.displayAspectRatio, kProgressive, to.fourCC, ours.data(), to.width,
                                  PitchOf(to.fourCC, to.width), to.height, to.displayAspectRatio, kProgressive, c.mode),
              S_OK);
    // With a peak of 255, 40 dB allows a mean squared error of 255 * 255 / 10000, about 6.5, or
    // some 2.5 levels a byte. That leaves room for different rounding, but not for a shifted
    // picture or a wrong colour matrix. NV12 is compared whole, bars included.
    EXPECT_GE(Psnr(ours, *reference, to.fourCC == VideoFourCC_BGRA ? &ColourBytes : nullptr), 40.0);
  }
}

TEST(Stretch, BarsOfAnRgbLetterboxAreTransparentBlack) {
  auto input = FfmpegPattern("yuv420p", 640, 480);
  ASSERT_TRUE(input);
  Bytes output(1280 * 720 * 4, 0xAA);
  ASSERT_EQ(
      MakeStretch()->StretchRaw(VideoFourCC_I420, input->data(), 640, 640, 480, k4x3, kProgressive, VideoFourCC_BGRA,
                                output.data(), 1280, 1280 * 4, 720, k16x9, kProgressive, kLetterbox),
      S_OK);
  // The picture covers columns 160 to 1119, so 159 and 1120 are the bar columns that touch it, and
  // 0 and 1279 are the outer edges.
  for (int row : {0, 359, 719})
    for (int column : {0, 159, 1120, 1279}) {
      const std::size_t at = (std::size_t(row) * 1280 + column) * 4;
      EXPECT_EQ(Bytes(output.begin() + long(at), output.begin() + long(at) + 4), Bytes(4, 0))
          << "row " << row << " column " << column;
    }
}

// Any mode but the three fits as a letterbox over what the destination held.
TEST(Stretch, OtherModesLeaveTheBarsAlone) {
  auto input = FfmpegPattern("yuv420p", 640, 480);
  ASSERT_TRUE(input);
  Bytes output(1280 * 720 * 4, 0xAA);
  ASSERT_EQ(MakeStretch()->StretchRaw(VideoFourCC_I420, input->data(), 640, 640, 480, k4x3, kProgressive,
                                      VideoFourCC_BGRA, output.data(), 1280, 1280 * 4, 720, k16x9, kProgressive, 3),
            S_OK);
  // The first and last pixels lie in the side bars and must keep the fill, which tells this mode
  // from a real letterbox, where they would be cleared.
  EXPECT_EQ(output[0], 0xAA);
  EXPECT_EQ(output[(1280 * 720 - 1) * 4], 0xAA);
  EXPECT_NE(output[(360 * 1280 + 640) * 4], 0xAA) << "the picture itself is written";
}

// Skipping an even number of rows keeps each line in its field, and an odd number swaps the
// fields. From 486 to 480 rows, 2 are therefore skipped at the top when the order stays and 3 when
// it changes; the rest of the six go at the bottom.
struct CutCase {
  const char* name;
  UINT fourCC;
  INT width;
  INT pitch;
  INT sourceRows;
  INT destinationRows;
  INT sourceFieldOrder;
  INT destinationFieldOrder;
  INT firstRow;  // the source row that lands on the destination's first
};

// The hidden lines of 486-line NTSC and 1088-line coded HD are cut, not
// scaled: the shown lines are copied as they are, a line further down when
// the field order changes.
TEST(Stretch, BroadcastHeightsCutTheHiddenLines) {
  const CutCase cases[] = {
      {"486 to 480, fields swapped", VideoFourCC_UYVY, 720, 1440, 486, 480, kTopFirst, kBottomFirst, 3},
      {"486 to 480", VideoFourCC_UYVY, 720, 1440, 486, 480, kBottomFirst, kBottomFirst, 2},
      {"1088 to 1080", VideoFourCC_NV12, 1920, 1920, 1088, 1080, kProgressive, kProgressive, 2},
  };
  const auto stretch = MakeStretch();
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes source(PictureBytes(c.fourCC, c.width, c.sourceRows));
    // Neighbouring rows must differ or a cut that is one line off would pass. At 1440 bytes a row,
    // the same column moves on by 1440 * 7 / 3 + 1 = 3361, which is 33 modulo 256; at 1920 bytes
    // it moves by 4481, which is 129.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = BYTE(i * 7 / 3 + i / std::size_t(c.pitch));
    Bytes output(PictureBytes(c.fourCC, c.width, c.destinationRows), 0xAA);
    const UINT64 display = c.width == 720 ? k4x3 : k16x9;
    ASSERT_EQ(stretch->StretchRaw(c.fourCC, source.data(), c.width, c.pitch, c.sourceRows, display, c.sourceFieldOrder,
                                  c.fourCC, output.data(), c.width, c.pitch, c.destinationRows, display,
                                  c.destinationFieldOrder, kLetterbox),
              S_OK);
    const std::size_t lumaBytes = std::size_t(c.pitch) * c.destinationRows;
    const Bytes expectedLuma(source.begin() + long(c.pitch) * c.firstRow,
                             source.begin() + long(c.pitch) * c.firstRow + long(lumaBytes));
    EXPECT_EQ(Bytes(output.begin(), output.begin() + long(lumaBytes)), expectedLuma);
    if (c.fourCC == VideoFourCC_NV12) {
      // Source chroma begins after all 1088 luma rows, not after the 1080 shown ones. A chroma row
      // serves two luma rows, so skipping 2 luma rows skips 1 chroma row; the halving needs an
      // even first row.
      const auto chroma = source.begin() + long(c.pitch) * c.sourceRows + long(c.pitch) * c.firstRow / 2;
      EXPECT_EQ(Bytes(output.begin() + long(lumaBytes), output.end()), Bytes(chroma, chroma + long(lumaBytes / 2)));
    }
  }
}

// A display ratio term of 0 would divide by zero: refused, and the
// destination is not even painted.
TEST(Stretch, RefusesUndefinedShapesAndLeavesTheDestination) {
  auto logger = RecordingLogger::Create();
  const auto stretch = MakeStretch(logger.Get());
  Bytes source(64 * 48 * 3 / 2, 0x50);
  Bytes output(64 * 48 * 4, 0xAA);
  // A zero in either term, on either side, must be refused, as must two ratios that are zero
  // altogether.
  const UINT64 ratios[][2] = {{RovaMakePair(0, 3), k4x3},
                              {RovaMakePair(4, 0), k4x3},
                              {k4x3, RovaMakePair(0, 3)},
                              {k4x3, RovaMakePair(4, 0)},
                              {0, 0}};
  for (const auto& ratio : ratios) {
    EXPECT_EQ(stretch->StretchRaw(VideoFourCC_I420, source.data(), 64, 64, 48, ratio[0], kProgressive, VideoFourCC_BGRA,
                                  output.data(), 64, 256, 48, ratio[1], kProgressive, kLetterbox),
              E_INVALIDARG);
  }
  // Here both ratios are valid and the source width of 0 alone makes the shape undefined.
  EXPECT_EQ(stretch->StretchRaw(VideoFourCC_I420, source.data(), 0, 64, 48, k4x3, kProgressive, VideoFourCC_BGRA,
                                output.data(), 64, 256, 48, k4x3, kProgressive, kLetterbox),
            E_INVALIDARG);
  // Checked once after all the refused calls. Letterbox mode would have painted bars, so an
  // unchanged fill shows that the refusal comes before any painting.
  EXPECT_EQ(output, Bytes(output.size(), 0xAA));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"shape undefined"));
}

TEST(Stretch, FormatsTheLayoutsRefuseFailAndFailedConversionsSaySo) {
  auto logger = RecordingLogger::Create();
  const auto stretch = MakeStretch(logger.Get());
  Bytes source(64 * 48 * 4, 0x50);
  Bytes output(64 * 48 * 4, 0xAA);
  // An unknown code fails with the general error because no layout can be worked out, while a
  // known layout without a conversion gets the colour conversion error. Callers can tell the two
  // apart.
  EXPECT_EQ(stretch->StretchRaw(RovaFourCC("ZZZZ"), source.data(), 64, 256, 48, k4x3, kProgressive, VideoFourCC_BGRA,
                                output.data(), 64, 256, 48, k4x3, kProgressive, kStretch),
            E_FAIL);
  // Y411 has a layout but no route through the converter.
  EXPECT_EQ(stretch->StretchRaw(RovaFourCC("Y411"), source.data(), 16, 24, 16, k4x3, kProgressive, VideoFourCC_BGRA,
                                output.data(), 16, 64, 16, k4x3, kProgressive, kStretch),
            ROVA_E_COLOR_CONVERSION);
  // The recorder keeps the messages of both calls, so these checks show that each text was logged,
  // not which call logged it.
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"UCC_CheckSettings() failed. 1"));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"pixel format not supported"));
}

// Raw YUV sides are video range (RGB is always full range), so white RGB
// becomes luma 235 and luma 235 becomes white.
TEST(Stretch, RawYuvSidesAreVideoRange) {
  const auto stretch = MakeStretch();
  Bytes white(16 * 16 * 4, 0xFF);
  Bytes yuv(16 * 16 * 3 / 2, 0);
  ASSERT_EQ(stretch->StretchRaw(VideoFourCC_BGRA, white.data(), 16, 64, 16, k4x3, kProgressive, VideoFourCC_I420,
                                yuv.data(), 16, 16, 16, k4x3, kProgressive, kStretch),
            S_OK);
  // The second check reads the first byte after the 256 luma bytes, which is chroma: white has no
  // colour, so it sits at the neutral 128.
  EXPECT_NEAR(yuv[0], 235, 1);
  EXPECT_NEAR(yuv[16 * 16], 128, 1);
  Bytes back(16 * 16 * 4, 0);
  ASSERT_EQ(stretch->StretchRaw(VideoFourCC_I420, yuv.data(), 16, 16, 16, k4x3, kProgressive, VideoFourCC_BGRA,
                                back.data(), 16, 64, 16, k4x3, kProgressive, kStretch),
            S_OK);
  // Taken as full range, luma 235 would have come back as a light grey near 235 instead of white.
  EXPECT_NEAR(back[0], 255, 1);
}

ComPtr<IRovaVideoFrame> Frame(UINT fourCC, INT width, INT height, INT fieldOrder, std::optional<INT> range = {}) {
  auto format = MakeVideoFormat(fourCC, width, height);
  format->SetFieldOrder(fieldOrder);
  EXPECT_EQ(format->SetDisplayAspectRatio(k4x3), S_OK);
  // Without a value the format gets no range record at all, which is a different case from a
  // record that says video range. The record is attached before the frame is made from the format.
  if (range) {
    ComPtr<IRovaVideoRangeInfo> info;
    EXPECT_EQ(CreateRovaVideoRangeInfo(info.ReleaseAndGetAddressOf(), nullptr), S_OK);
    info->SetRange(*range);
    format->SetRangeInfo(info.Get());
  }
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  return frame;
}

// Works for system-memory frames alone; a texture has to be locked to reach its pixels. The
// pointer belongs to the frame, so the caller must keep the frame alive while using it.
BYTE* Pixels(IRovaVideoFrame* frame) {
  return platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer();
}

// Frames say their range through a range record; without one they are
// video range.
TEST(Stretch, FramesTakeTheirRangeFromTheirRangeRecord) {
  const auto stretch = MakeStretch();
  // The destination has no record and counts as video range. A full-range 255 is squeezed to 16 +
  // 219 = 235, while a source already in video range keeps its 255, since no range change is
  // needed.
  const struct {
    const char* name;
    std::optional<INT> sourceRange;
    int luma;
  } cases[] = {{"full to video", 1, 235}, {"video to video", 0, 255}, {"no record", std::nullopt, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = Frame(VideoFourCC_I420, 16, 16, kProgressive, c.sourceRange);
    std::memset(Pixels(source.Get()), 255, 16 * 16);
    std::memset(Pixels(source.Get()) + 16 * 16, 128, 16 * 8);
    const auto destination = Frame(VideoFourCC_I420, 16, 16, kProgressive);
    ASSERT_EQ(stretch->StretchFrame(source.Get(), destination.Get(), kStretch), S_OK);
    EXPECT_NEAR(Pixels(destination.Get())[0], c.luma, 1);
  }
}

TEST(Stretch, StretchRawExTakesPlanesFromAnywhere) {
  constexpr INT kWidth = 64, kHeight = 48;
  auto input = FfmpegPattern("yuv420p", kWidth, kHeight);
  ASSERT_TRUE(input);
  const std::size_t luma = kWidth * kHeight;
  // Each plane in memory of its own, chroma rows padded to 40 bytes.
  Bytes y(input->begin(), input->begin() + long(luma));
  Bytes u(40 * kHeight / 2, 0);
  Bytes v(40 * kHeight / 2, 0);
  // In the packed input U follows the 3072 luma bytes and V starts a quarter of that later, at
  // 3072 * 5 / 4 = 3840. Rows of 32 bytes are spread to 40, so a converter that assumed half the
  // luma pitch would read skewed chroma.
  for (int row = 0; row < kHeight / 2; ++row) {
    std::memcpy(u.data() + 40 * row, input->data() + luma + row * kWidth / 2, kWidth / 2);
    std::memcpy(v.data() + 40 * row, input->data() + luma * 5 / 4 + row * kWidth / 2, kWidth / 2);
  }
  const auto stretch = MakeStretch();
  // The square destination makes the crop matter: a 64x48 picture keeps its middle 48 columns,
  // starting at luma column 8 and chroma column 4. A start of 0 would not show whether the
  // separate planes are moved.
  Bytes whole(32 * 32 * 4, 0);
  ASSERT_EQ(stretch->StretchRaw(VideoFourCC_I420, input->data(), kWidth, kWidth, kHeight, k4x3, kProgressive,
                                VideoFourCC_BGRA, whole.data(), 32, 128, 32, RovaMakePair(1, 1), kProgressive, kCrop),
            S_OK);
  const auto stretch2 = platform::QueryAs<IRovaStretch2>(stretch.Get());
  ASSERT_TRUE(stretch2);
  BYTE* const planes[4]{y.data(), u.data(), v.data(), nullptr};
  const INT pitches[4]{kWidth, 40, 40, 0};
  Bytes apart(32 * 32 * 4, 0);
  ASSERT_EQ(
      stretch2->StretchRawEx(VideoFourCC_I420, planes, kWidth, pitches, kHeight, k4x3, kProgressive, VideoFourCC_BGRA,
                             apart.data(), 32, 128, 32, RovaMakePair(1, 1), kProgressive, kCrop),
      S_OK);
  EXPECT_EQ(apart, whole) << "the crop moves the caller's chroma planes as it moves its own";
}

// A decoder's texture holds more rows than its picture, and its chroma rows
// follow all of them; the picture must convert as the same picture in
// system memory does.
TEST(Stretch, TextureFramesWithMoreRowsThanThePicture) {
  constexpr INT kWidth = 64, kHeight = 48, kTextureRows = 64;
  auto input = FfmpegPattern("nv12", kWidth, kHeight);
  ASSERT_TRUE(input);
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  auto format = MakeVideoFormat(VideoFourCC_NV12, kWidth, kHeight);
  ASSERT_EQ(format->SetDisplayAspectRatio(k4x3), S_OK);
  format->SetFieldOrder(kProgressive);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  // Makes the texture 64 rows high for a 48-row picture, so chroma starts at row 64. Code that
  // looked for it at row 48 would take unused luma rows for colour.
  ASSERT_EQ(platform::QueryAs<IRovaD3D11TextureVideoFrame>(texture.Get())
                ->CreateTexture(VideoFourCC_NV12, kWidth, kHeight, kWidth, kTextureRows),
            S_OK);
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  for (int row = 0; row < kHeight; ++row) std::memcpy(pixels + row * pitch, input->data() + row * kWidth, kWidth);
  for (int row = 0; row < kHeight / 2; ++row)
    std::memcpy(pixels + (kTextureRows + row) * pitch, input->data() + (kHeight + row) * kWidth, kWidth);
  raw->Unlock();

  const auto stretch = MakeStretch();
  const auto destination = Frame(VideoFourCC_BGRA, kWidth, kHeight, kProgressive);
  ASSERT_EQ(stretch->StretchFrame(texture.Get(), destination.Get(), kLetterbox), S_OK);
  Bytes expected(std::size_t(kWidth) * kHeight * 4, 0);
  ASSERT_EQ(stretch->StretchRaw(VideoFourCC_NV12, input->data(), kWidth, kWidth, kHeight, k4x3, kProgressive,
                                VideoFourCC_BGRA, expected.data(), kWidth, kWidth * 4, kHeight, k4x3, kProgressive,
                                kLetterbox),
            S_OK);
  const BYTE* converted = Pixels(destination.Get());
  EXPECT_EQ(Bytes(converted, converted + expected.size()), expected);
}

// A texture holds "AR10" in Direct3D's red-low 10-bit layout and "BGR3" in
// 32 bits a pixel; a conversion from or into one must write what the
// texture holds, or red and blue trade places (or pixels shift).
TEST(Stretch, TextureFramesAreConvertedInTheLayoutTheirTextureHolds) {
  // The two byte strings may differ in length as well as order, and the compared count leaves out
  // the texture's fourth byte where the format has no value for it.
  struct Case {
    UINT fourCC;
    Bytes memoryPixel;   // pure red as a system-memory frame holds it
    Bytes texturePixel;  // pure red as the texture holds it
    std::size_t compared;
  };
  // Read as little-endian words, red in AR10 is 0xFFF00000 in system memory, with red in bits 20
  // to 29, and 0xC00003FF in the texture, with red in bits 0 to 9. The top two bits are alpha in
  // both.
  const Case cases[] = {
      {VideoFourCC_AR10, {0x00, 0x00, 0xF0, 0xFF}, {0xFF, 0x03, 0x00, 0xC0}, 4},
      {VideoFourCC_BGR3, {0x00, 0x00, 0xFF}, {0x00, 0x00, 0xFF}, 3},
  };
  constexpr INT kSize = 4;
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  const auto stretch = MakeStretch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourCC);
    const auto memory = Frame(c.fourCC, kSize, kSize, kProgressive, 1);
    INT memoryPitch = 0;
    BYTE* memoryPixels = nullptr;
    ASSERT_EQ(platform::QueryAs<IRovaRawVideoBuffer>(memory.Get())->Lock(&memoryPixels, &memoryPitch), S_OK);
    for (INT row = 0; row < kSize; ++row)
      for (INT column = 0; column < kSize; ++column)
        std::memcpy(memoryPixels + row * memoryPitch + column * static_cast<INT>(c.memoryPixel.size()),
                    c.memoryPixel.data(), c.memoryPixel.size());

    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(memory->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> texture;
    ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
              S_OK);
    ASSERT_EQ(stretch->StretchFrame(memory.Get(), texture.Get(), kStretch), S_OK);
    const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
    BYTE* texturePixels = nullptr;
    INT texturePitch = 0;
    ASSERT_EQ(raw->Lock(&texturePixels, &texturePitch), S_OK);
    // The pixels are copied out before the unlock, after which the mapped pointer may no longer be
    // used. The last pixel is found in steps of 4 bytes even for BGR3: written at 3 bytes a pixel,
    // it would sit at byte 9 of its row, not 12.
    const Bytes first(texturePixels, texturePixels + c.compared);
    const Bytes last(texturePixels + (kSize - 1) * texturePitch + (kSize - 1) * 4,
                     texturePixels + (kSize - 1) * texturePitch + (kSize - 1) * 4 + c.compared);
    raw->Unlock();
    EXPECT_EQ(first, Bytes(c.texturePixel.begin(), c.texturePixel.begin() + static_cast<std::ptrdiff_t>(c.compared)));
    EXPECT_EQ(last, first);

    // And back into system memory.
    const auto back = Frame(c.fourCC, kSize, kSize, kProgressive, 1);
    ASSERT_EQ(stretch->StretchFrame(texture.Get(), back.Get(), kStretch), S_OK);
    // Getting the first bytes back shows that the texture is also read in its own layout, not just
    // written in it.
    EXPECT_EQ(Bytes(Pixels(back.Get()), Pixels(back.Get()) + c.memoryPixel.size()), c.memoryPixel);
  }
}

}  // namespace
