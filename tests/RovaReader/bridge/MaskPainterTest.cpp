// Paints one mask into real frames of every pixel format and reads the
// result back through the frame's own plane layout, byte by byte.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "RovaReader/bridge/CMaskControl.h"
#include "RovaReader/bridge/MaskColour.h"
#include "RovaReader/bridge/MaskPainter.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<BYTE>;

// The byte ranges in the tables below are worked out for this size and have to be redone if it
// changes.
constexpr INT kSize = 8;

// Bytes [firstByte, endByte) of rows [firstRow, endRow) of one plane hold
// the unit repeated; every other byte of the frame stays 0.
struct PaintedRun {
  INT plane;
  // Offsets count bytes within the plane's row, not pixels.
  INT firstByte;
  INT endByte;
  INT firstRow;
  INT endRow;
  // The repetition starts at firstByte, not at the start of the row.
  Bytes unit;
};

struct PaintCase {
  const char* name;
  UINT fourCC;
  MaskRgb colour;
  std::vector<PaintedRun> runs;
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

// Used for the YCbCr formats: its Y, Cb and Cr all differ, so swapped components show up.
constexpr MaskRgb kRed{255, 0, 0};
// Used for the RGB formats, with three different channels for the same reason.
constexpr MaskRgb kRgb{10, 20, 30};

// Red under BT.709: Y 54, Cb 98, Cr 255 on the 8-bit scale; 0x3636, 0x62C8
// and 0xFF80 on the 16-bit scale, little-endian below.
const Bytes kY8{0x36}, kCb8{0x62}, kCr8{0xFF};
const Bytes kY16{0x36, 0x36}, kCb16{0xC8, 0x62}, kCr16{0x80, 0xFF};
// Ten bits kept at the top of the word, the low six cleared: 0x3636 becomes 0x3600 and 0x62C8
// becomes 0x62C0.
const Bytes kYHigh10{0x00, 0x36}, kCbHigh10{0xC0, 0x62}, kCrHigh10{0x80, 0xFF};
// Ten bits at the bottom of the word, the 16-bit value shifted right by 6: 0x3636 gives 216
// (0xD8), 0x62C8 gives 395 (0x18B) and 0xFF80 gives 1022 (0x3FE).
const Bytes kYLow10{0xD8, 0x00}, kCbLow10{0x8B, 0x01}, kCrLow10{0xFE, 0x03};
// Twelve bits at the bottom, a shift by 4: 0x3636 gives 0x363.
const Bytes kYLow12{0x63, 0x03}, kCbLow12{0x2C, 0x06}, kCrLow12{0xF8, 0x0F};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The mask covers columns 2 to 5 and rows 2 and 3 of an 8 x 8 picture.
std::vector<PaintedRun> Planar420(const Bytes& y, const Bytes& first, const Bytes& second) {
  // Bytes per sample, 1 or 2, so one helper serves all bit depths.
  const INT s = static_cast<INT>(y.size());
  // Chroma is halved both ways: luma columns 2 to 5 become chroma columns 1 and 2, and luma rows 2
  // and 3 become chroma row 1. The arguments follow the order of the planes in memory, so YV12
  // passes Cr before Cb.
  return {{0, 2 * s, 6 * s, 2, 4, y}, {1, s, 3 * s, 1, 2, first}, {2, s, 3 * s, 1, 2, second}};
}
std::vector<PaintedRun> Planar422(const Bytes& y, const Bytes& first, const Bytes& second) {
  const INT s = static_cast<INT>(y.size());
  // Chroma is halved across only, so it keeps the luma rows 2 and 3.
  return {{0, 2 * s, 6 * s, 2, 4, y}, {1, s, 3 * s, 2, 4, first}, {2, s, 3 * s, 2, 4, second}};
}
std::vector<PaintedRun> Planar444(const Bytes& y, const Bytes& first, const Bytes& second) {
  const INT s = static_cast<INT>(y.size());
  return {{0, 2 * s, 6 * s, 2, 4, y}, {1, 2 * s, 6 * s, 2, 4, first}, {2, 2 * s, 6 * s, 2, 4, second}};
}
// Each chroma pair takes 2 * s bytes and serves two columns, so pairs 1 and 2 cover the same
// bytes, 2 * s to 6 * s, as the luma. The rows are passed in because they depend on the format: 1
// to 2 for 4:2:0 and 2 to 4 for 4:2:2.
std::vector<PaintedRun> SemiPlanar(const Bytes& y, const Bytes& pair, INT chromaFirstRow, INT chromaEndRow) {
  const INT s = static_cast<INT>(y.size());
  return {{0, 2 * s, 6 * s, 2, 4, y}, {1, 2 * s, 6 * s, chromaFirstRow, chromaEndRow, pair}};
}
// One plane, pixels of unit.size() / pixelsPerUnit bytes.
std::vector<PaintedRun> Packed(const Bytes& unit, INT pixelsPerUnit = 1) {
  // For YUY2 a unit of 4 bytes holds two pixels, so a pixel counts 2 bytes and the run is 4 to 12,
  // two whole units. The run can start with a full unit only because the mask starts at an even
  // column.
  const INT pixel = static_cast<INT>(unit.size()) / pixelsPerUnit;
  return {{0, 2 * pixel, 6 * pixel, 2, 4, unit}};
}

// Alpha is expected at its maximum wherever a format has it. Channels deeper than 8 bits take the
// colour shifted up, so 10 becomes 40 in 10 bits and 0x0A00 in 16. In v210 the first of the three
// words also carries the luma of column 1, which the mask does not cover: its low ten bits stay 0,
// and only Cb (395 << 10) and Y (216 << 20) are set, giving 0x0D862C00.
const PaintCase kPaintCases[] = {
    {"I420", VideoFourCC_I420, kRed, Planar420(kY8, kCb8, kCr8)},
    {"IYUV", VideoFourCC_IYUV, kRed, Planar420(kY8, kCb8, kCr8)},
    {"YV12", VideoFourCC_YV12, kRed, Planar420(kY8, kCr8, kCb8)},
    {"NV12", VideoFourCC_NV12, kRed, SemiPlanar(kY8, Join({kCb8, kCr8}), 1, 2)},
    {"NV21", VideoFourCC_NV21, kRed, SemiPlanar(kY8, Join({kCr8, kCb8}), 1, 2)},
    {"P010", VideoFourCC_P010, kRed, SemiPlanar(kYHigh10, Join({kCbHigh10, kCrHigh10}), 1, 2)},
    {"P016", VideoFourCC_P016, kRed, SemiPlanar(kY16, Join({kCb16, kCr16}), 1, 2)},
    {"P210", VideoFourCC_P210, kRed, SemiPlanar(kYHigh10, Join({kCbHigh10, kCrHigh10}), 2, 4)},
    {"P216", VideoFourCC_P216, kRed, SemiPlanar(kY16, Join({kCb16, kCr16}), 2, 4)},
    {"X010", VideoFourCC_X010, kRed, Planar420(kYLow10, kCbLow10, kCrLow10)},
    {"X012", VideoFourCC_X012, kRed, Planar420(kYLow12, kCbLow12, kCrLow12)},
    {"X016", VideoFourCC_X016, kRed, Planar420(kY16, kCb16, kCr16)},
    {"W010", VideoFourCC_W010, kRed, Planar420(kYLow10, kCbLow10, kCrLow10)},
    {"W012", VideoFourCC_W012, kRed, Planar420(kYLow12, kCbLow12, kCrLow12)},
    {"W016", VideoFourCC_W016, kRed, Planar420(kY16, kCb16, kCr16)},
    {"I422", VideoFourCC_I422, kRed, Planar422(kY8, kCb8, kCr8)},
    {"YV16", VideoFourCC_YV16, kRed, Planar422(kY8, kCr8, kCb8)},
    {"X210", VideoFourCC_X210, kRed, Planar422(kYLow10, kCbLow10, kCrLow10)},
    {"X212", VideoFourCC_X212, kRed, Planar422(kYLow12, kCbLow12, kCrLow12)},
    {"X216", VideoFourCC_X216, kRed, Planar422(kY16, kCb16, kCr16)},
    {"W210", VideoFourCC_W210, kRed, Planar422(kYLow10, kCbLow10, kCrLow10)},
    {"W212", VideoFourCC_W212, kRed, Planar422(kYLow12, kCbLow12, kCrLow12)},
    {"W216", VideoFourCC_W216, kRed, Planar422(kY16, kCb16, kCr16)},
    {"I444", VideoFourCC_I444, kRed, Planar444(kY8, kCb8, kCr8)},
    {"X410", VideoFourCC_X410, kRed, Planar444(kYLow10, kCbLow10, kCrLow10)},
    {"X412", VideoFourCC_X412, kRed, Planar444(kYLow12, kCbLow12, kCrLow12)},
    {"X416", VideoFourCC_X416, kRed, Planar444(kY16, kCb16, kCr16)},
    {"W410", VideoFourCC_W410, kRed, Planar444(kYLow10, kCbLow10, kCrLow10)},
    {"W412", VideoFourCC_W412, kRed, Planar444(kYLow12, kCbLow12, kCrLow12)},
    {"W416", VideoFourCC_W416, kRed, Planar444(kY16, kCb16, kCr16)},
    {"YUY2", VideoFourCC_YUY2, kRed, Packed(Join({kY8, kCb8, kY8, kCr8}), 2)},
    {"YUYV", VideoFourCC_YUYV, kRed, Packed(Join({kY8, kCb8, kY8, kCr8}), 2)},
    {"YVYU", VideoFourCC_YVYU, kRed, Packed(Join({kY8, kCr8, kY8, kCb8}), 2)},
    {"UYVY", VideoFourCC_UYVY, kRed, Packed(Join({kCb8, kY8, kCr8, kY8}), 2)},
    {"VYUY", VideoFourCC_VYUY, kRed, Packed(Join({kCr8, kY8, kCb8, kY8}), 2)},
    {"Y210", VideoFourCC_Y210, kRed, Packed(Join({kYHigh10, kCbHigh10, kYHigh10, kCrHigh10}), 2)},
    {"Y216", VideoFourCC_Y216, kRed, Packed(Join({kY16, kCb16, kY16, kCr16}), 2)},
    {"AYUV", VideoFourCC_AYUV, kRed, Packed(Join({kCr8, kCb8, kY8, {0xFF}}))},
    {"VUYA", VideoFourCC_VUYA, kRed, Packed(Join({{0xFF}, kY8, kCb8, kCr8}))},
    {"Y410", VideoFourCC_Y410, kRed, Packed({0x8B, 0x61, 0xE3, 0xFF})},  // Cb | Y << 10 | Cr << 20 | 3 << 30
    {"Y416", VideoFourCC_Y416, kRed, Packed(Join({kCb16, kY16, kCr16, {0xFF, 0xFF}}))},
    // Cb 395, Y 216 and Cr 1019 (kept below 1020) in the words 1 to 3 of the row.
    {"v210",
     VideoFourCC_v210,
     kRed,
     {{0, 4, 16, 2, 4, {0x00, 0x2C, 0x86, 0x0D, 0xFB, 0x63, 0xB3, 0x18, 0xD8, 0xEC, 0x8F, 0x0D}}}},
    {"BGRA", VideoFourCC_BGRA, kRgb, Packed({30, 20, 10, 255})},
    {"BGR4", VideoFourCC_BGR4, kRgb, Packed({30, 20, 10, 255})},
    {"ARGB", VideoFourCC_ARGB, kRgb, Packed({255, 10, 20, 30})},
    {"RGB3", VideoFourCC_RGB3, kRgb, Packed({10, 20, 30})},
    {"BGR3", VideoFourCC_BGR3, kRgb, Packed({30, 20, 10})},
    {"A64L", VideoFourCC_A64L, kRgb, Packed({0x00, 30, 0x00, 20, 0x00, 10, 0xFF, 0xFF})},
    {"b64a", VideoFourCC_b64a, kRgb, Packed({0xFF, 0xFF, 10, 0x00, 20, 0x00, 30, 0x00})},
    {"AB10", VideoFourCC_AB10, kRgb, Packed({0x28, 0x40, 0x81, 0xC7})},  // R 40 | G 80 << 10 | B 120 << 20
    {"AR10", VideoFourCC_AR10, kRgb, Packed({0x78, 0x40, 0x81, 0xC2})},  // B 120 | G 80 << 10 | R 40 << 20
};

ComPtr<IRovaVideoFrame> ZeroedFrame(UINT fourCC, INT width = kSize, INT height = kSize) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // E_FAIL for a format outside the table, which is kept all the same.
  (void)format->SetFourCC(fourCC);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  EXPECT_TRUE(SUCCEEDED(memory->Allocate(fourCC, width, height)));
  std::memset(memory->GetBufferPointer(), 0, static_cast<size_t>(memory->GetBufferSize()));
  return frame;
}

// The start frame and the kind stay 0 from the initialisation. Together with the largest end frame
// this makes a mask that covers frame 0, the one that Paint asks for.
MASK_INFO SolidMask(MaskRgb colour, INT x, INT y, INT width, INT height) {
  MASK_INFO mask{};
  mask.endFrame = 0x7fffffff;
  mask.x = x;
  mask.y = y;
  mask.width = width;
  mask.height = height;
  mask.red = colour.red;
  mask.green = colour.green;
  mask.blue = colour.blue;
  return mask;
}

HRESULT Paint(IRovaVideoFrame* frame, const MASK_INFO& mask) {
  ComPtr<IRovaFileReaderMaskControl> control;
  EXPECT_EQ(CMaskControl::CreateInstance(control.ReleaseAndGetAddressOf()), S_OK);
  const HRESULT hr = control->AddMask(&mask, 0);
  if (FAILED(hr)) return hr;
  return platform::QueryAs<IRovaFileReaderMaskAdapter>(control.Get())->ApplyMasks(0, frame);
}

// Every byte of every plane, as the frame itself lays the planes out.
void ExpectPainted(IRovaVideoFrame* frame, const std::vector<PaintedRun>& runs) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  // A fatal assertion in here leaves this helper but not the test that called it.
  for (INT plane = 0; plane < memory->GetPlaneCount(); ++plane) {
    BYTE* pixels = nullptr;
    INT stride = 0;
    INT rows = 0;
    ASSERT_EQ(memory->GetPlanePointer(plane, &pixels), S_OK);
    ASSERT_EQ(memory->GetPlaneLayout(plane, nullptr, &stride, &rows), S_OK);
    for (INT row = 0; row < rows; ++row) {
      // Runs over the full stride, so bytes behind the picture's width are checked as well and
      // must be untouched.
      for (INT byte = 0; byte < stride; ++byte) {
        BYTE expected = 0;
        for (const PaintedRun& run : runs) {
          // Rows and bytes are half-open ranges. For NV12, byte 5 of the chroma row lies in the
          // run that starts at 2, and (5 - 2) % 2 = 1 selects the Cr byte.
          if (run.plane == plane && row >= run.firstRow && row < run.endRow && byte >= run.firstByte &&
              byte < run.endByte)
            expected = run.unit[static_cast<size_t>(byte - run.firstByte) % run.unit.size()];
        }
        ASSERT_EQ(pixels[static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(byte)], expected)
            << "plane " << plane << " row " << row << " byte " << byte;
      }
    }
  }
}

class MaskPainting : public ::testing::TestWithParam<PaintCase> {};

TEST_P(MaskPainting, PaintsTheMaskColourInTheFormatsOwnLayout) {
  const PaintCase& c = GetParam();
  const auto frame = ZeroedFrame(c.fourCC);
  ASSERT_EQ(Paint(frame.Get(), SolidMask(c.colour, 2, 2, 4, 2)), S_OK);
  ExpectPainted(frame.Get(), c.runs);
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(MaskControl, MaskPainting, ::testing::ValuesIn(kPaintCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A mask at an odd column or row, or of an odd size, covers exactly its own
// luma and every chroma sample shared with it: a shared sample is painted
// whole, so no edge of the masked area keeps the picture's colour.
TEST(MaskPainting, SharedChromaIsWidenedOutwardOverOddEdges) {
  struct OddEdge {
    const char* name;
    UINT fourCC;
    INT x, y, width, height;
    std::vector<PaintedRun> runs;
  };
  const Bytes kYuy2{0x36, 0x62, 0x36, 0xFF};
  // A shared range starts at start / 2 and ends at (end + 1) / 2. In the I420 case columns 1 and 2
  // end at 3, so the chroma columns run from 0 to 2; rows 3 and 4 end at 5, so the chroma rows run
  // from 1 to 3.
  const OddEdge cases[] = {
      // Columns 3 to 7, rows 1 to 3: chroma pairs 1 to 3 and chroma rows 0 to 1.
      {"NV12 odd start and size",
       VideoFourCC_NV12,
       3,
       1,
       5,
       3,
       {{0, 3, 8, 1, 4, kY8}, {1, 2, 8, 0, 2, Join({kCb8, kCr8})}}},
      // One column, one row: the one chroma pair and row it shares.
      {"NV12 single pixel", VideoFourCC_NV12, 5, 4, 1, 1, {{0, 5, 6, 4, 5, kY8}, {1, 4, 6, 2, 3, Join({kCb8, kCr8})}}},
      {"I420 odd start and size",
       VideoFourCC_I420,
       1,
       3,
       2,
       2,
       {{0, 1, 3, 3, 5, kY8}, {1, 0, 2, 1, 3, kCb8}, {2, 0, 2, 1, 3, kCr8}}},
      // Packed 4:2:2 keeps luma and chroma in one group of two pixels: the
      // whole group is painted.
      {"YUY2 odd start", VideoFourCC_YUY2, 3, 0, 1, 1, {{0, 4, 8, 0, 1, kYuy2}}},
  };
  for (const OddEdge& c : cases) {
    // All cases run in one loop, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.name);
    const auto frame = ZeroedFrame(c.fourCC);
    ASSERT_EQ(Paint(frame.Get(), SolidMask(kRed, c.x, c.y, c.width, c.height)), S_OK);
    ExpectPainted(frame.Get(), c.runs);
  }
}

TEST(MaskPainting, PicturePrimariesChooseTheWeights) {
  const auto frame = ZeroedFrame(VideoFourCC_NV12);
  ComPtr<IRovaVideoColorDescriptionInfo> description;
  ASSERT_EQ(CreateRovaVideoColorDescriptionInfo(description.ReleaseAndGetAddressOf(), nullptr), S_OK);
  description->SetColorPrimaries(5);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  format->SetColorDescriptionInfo(description.Get());
  ASSERT_EQ(Paint(frame.Get(), SolidMask(kRed, 2, 2, 4, 2)), S_OK);
  // BT.601 red: Y 76, Cb 84, Cr 255.
  ExpectPainted(frame.Get(), {{0, 2, 6, 2, 4, {76}}, {1, 2, 6, 1, 2, {84, 255}}});
}

TEST(MaskPainting, FormatsWithoutAPaintingAreRefused) {
  BYTE pixels[64] = {};
  // The painter is called directly here, so no frame has to exist in these formats. The code 0 is
  // refused in the same way as an unknown one.
  for (const UINT fourCC : {RovaFourCC("GRAY"), RovaFourCC("IMC2"), RovaFourCC("PYA\x08"), RovaFourCC("ZZZZ"), 0u}) {
    // The fields are the pixels, the bytes per row, the number of rows, the size in bytes and the
    // format.
    const MaskSurface surface{pixels, 8, 8, sizeof pixels, fourCC};
    EXPECT_EQ(PaintMaskArea(surface, {0, 0, 2, 2}, kRed, 1), E_NOTIMPL) << fourCC;
  }
  for (const BYTE pixel : pixels) ASSERT_EQ(pixel, 0);
}

TEST(MaskPainting, AreaReachingPastTheSurfaceIsRefusedUnpainted) {
  BYTE pixels[64] = {};
  // An 8 x 8 NV12 picture needs 96 bytes; its chroma rows lie past these 64.
  const MaskSurface nv12{pixels, 8, 8, sizeof pixels, VideoFourCC_NV12};
  // The luma rows 6 and 7 would still fit, in bytes 48 to 63, but their chroma row 3 would start
  // at 64 + 3 * 8 = 88. The area has to be checked in all planes before the first byte is written,
  // or the luma would be painted by then.
  EXPECT_EQ(PaintMaskArea(nv12, {0, 6, 2, 2}, kRed, 1), E_FAIL);
  // A row of four BGRA pixels has no fifth.
  const MaskSurface bgra{pixels, 16, 4, sizeof pixels, VideoFourCC_BGRA};
  // Columns 3 and 4 end at byte 20. That is inside the 64 bytes but past the row of 16, so without
  // a check per row the paint would run on into the next one.
  EXPECT_EQ(PaintMaskArea(bgra, {3, 0, 2, 1}, kRed, 1), E_FAIL);
  EXPECT_EQ(PaintMaskArea(bgra, {0, 3, 1, 2}, kRed, 1), E_FAIL);
  for (const BYTE pixel : pixels) ASSERT_EQ(pixel, 0);
  // The last row fits exactly, in bytes 48 to 63, and byte 63 is the alpha of its last pixel. This
  // shows that the limits above are not too strict.
  EXPECT_EQ(PaintMaskArea(bgra, {0, 3, 4, 1}, kRed, 1), S_OK);
  EXPECT_EQ(pixels[63], 255);
}

ComPtr<IRovaVideoFrame> TextureFrame(ID3D11Device* device, UINT fourCC) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // E_FAIL for a format outside the table, which is kept all the same.
  (void)format->SetFourCC(fourCC);
  format->SetSize(RovaMakePair(kSize, kSize));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaD3D11TextureVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), device, nullptr), S_OK);
  return frame;
}

// Some formats live in a texture of another layout: 24-bit BGR in a 32-bit
// container, "AR10" as DXGI's red-low 10-bit format.
TEST(MaskPainting, TextureFormatsArePaintedAsTheTextureHoldsThem) {
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  const std::pair<UINT, Bytes> cases[] = {
      {VideoFourCC_BGR3, {30, 20, 10, 255}},
      {VideoFourCC_AR10, {0x28, 0x40, 0x81, 0xC7}},  // R 40 | G 80 << 10 | B 120 << 20 | 3 << 30
  };
  for (const auto& [fourCC, pixel] : cases) {
    const auto frame = TextureFrame(device.Get(), fourCC);
    ASSERT_TRUE(frame);
    // Two pixels from column 1 are bytes 4 to 11 at four bytes per pixel, for BGR3 too, since its
    // texture has a fourth byte.
    ASSERT_EQ(Paint(frame.Get(), SolidMask(kRgb, 1, 0, 2, 1)), S_OK);
    const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame.Get());
    BYTE* pixels = nullptr;
    INT pitch = 0;
    // The frame is locked for reading only after Paint has returned, because painting needs access
    // to the pixels itself.
    ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
    EXPECT_EQ(Bytes(pixels + 4, pixels + 8), pixel) << fourCC;
    EXPECT_EQ(Bytes(pixels + 8, pixels + 12), pixel) << fourCC;
    EXPECT_EQ(Bytes(pixels + 12, pixels + 16), Bytes(4, 0)) << fourCC;
    raw->Unlock();
  }
}

TEST(MaskPainting, TexturePlanesLieBelowTheTexturesRows) {
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(format->SetFourCC(VideoFourCC_NV12), S_OK);
  format->SetSize(RovaMakePair(kSize, kSize));
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  // The picture is the top of a texture twice its height.
  const auto textureFrame = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame.Get());
  ASSERT_EQ(textureFrame->CreateTexture(VideoFourCC_NV12, kSize, kSize, kSize, 2 * kSize), S_OK);
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame.Get());
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  std::memset(pixels, 0, static_cast<size_t>(pitch) * 3 * kSize);
  raw->Unlock();

  ASSERT_EQ(Paint(frame.Get(), SolidMask(kRed, 0, 0, kSize, kSize)), S_OK);

  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  const auto at = [&](INT row, INT byte) { return pixels[row * pitch + byte]; };
  EXPECT_EQ(at(kSize - 1, kSize - 1), 54);
  EXPECT_EQ(at(kSize, 0), 0);  // luma rows of the texture below the picture
  EXPECT_EQ(at(2 * kSize, 0), 98);
  EXPECT_EQ(at(2 * kSize + kSize / 2 - 1, kSize - 1), 255);
  EXPECT_EQ(at(2 * kSize + kSize / 2, 0), 0);
  raw->Unlock();
}

}  // namespace
