/*
 * Feeds the stretch interface pictures whose even rows are grey 60 and odd rows grey 200, so the
 * grey of an output row shows which field, or what blend of the two, it came from. The method
 * table is run in several pixel layouts by converting the greys from BGRA, deinterlacing in that
 * layout and converting back to read the rows. The other tests use raw BGRA buffers or whole
 * frames and check result codes, row pitches and the field order left on the destination.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RovaFileReader.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/FormatRecords.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT64 kSquare = RovaMakePair(1, 1);
constexpr INT kProgressive = 2, kStretch = 2;
// The width is a multiple of six because v210 packs six pixels into 16 bytes: 48 pixels make 8
// groups, hence its pitch of 128 in the format table. Sixteen rows leave 4:2:0 chroma with 8 rows,
// four for each field.
constexpr INT kWidth = 48, kHeight = 16;
constexpr int kTopGrey = 60, kBottomGrey = 200;

ComPtr<IRovaStretch> MakeStretch() {
  ComPtr<IRovaStretch> stretch;
  EXPECT_EQ(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr), S_OK);
  return stretch;
}

// A grey picture whose even rows (the top field) are one grey and odd rows
// another.
Bytes TwoFieldGreys() {
  Bytes bgra(kWidth * kHeight * 4);
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      BYTE* pixel = bgra.data() + (row * kWidth + x) * 4;
      std::memset(pixel, row % 2 ? kBottomGrey : kTopGrey, 3);
      pixel[3] = 255;
    }
  return bgra;
}

// The grey of each row of a BGRA picture, from its first blue byte.
std::vector<int> RowGreys(const Bytes& bgra) {
  std::vector<int> greys;
  for (int row = 0; row < kHeight; ++row) greys.push_back(bgra[std::size_t(row) * kWidth * 4]);
  return greys;
}

struct FormatCase {
  UINT fourCC;
  INT pitch;
};

// Planar, semi-planar and packed formats, samples in whole bytes, in the
// high and the low bits of words, and packed into words (which go through
// the converter's intermediate pictures).
const FormatCase kFormats[] = {
    {VideoFourCC_I420, 48},  {VideoFourCC_NV12, 48},  {VideoFourCC_YUY2, 96},  {VideoFourCC_UYVY, 96},
    {VideoFourCC_P010, 96},  {VideoFourCC_W010, 96},  {VideoFourCC_v210, 128}, {VideoFourCC_Y210, 192},
    {VideoFourCC_Y410, 192}, {VideoFourCC_AYUV, 192}, {VideoFourCC_BGRA, 192}, {VideoFourCC_RGB3, 144},
    {VideoFourCC_A64L, 384},
};

// For method 3 an inner even row gives (200 + 2 * 60 + 200) / 4 = 130 and an inner odd row (60 + 2
// * 200 + 60) / 4 = 130. An edge row stands in for its own missing neighbour, which gives (3 * 60
// + 200) / 4 = 95 at the top and (60 + 3 * 200) / 4 = 165 at the bottom.
struct MethodCase {
  INT method;
  int grey;  // every row but the first and the last
  int firstRow;
  int lastRow;
};

// Method 1 keeps the top field, 2 the bottom one, 3 blends each line 1:2:1
// with its neighbours; any other method converts the fields as they are.
const MethodCase kMethods[] = {
    {1, kTopGrey, kTopGrey, kTopGrey},
    {2, kBottomGrey, kBottomGrey, kBottomGrey},
    {3, (kTopGrey + kBottomGrey) / 2, (3 * kTopGrey + kBottomGrey) / 4, (kTopGrey + 3 * kBottomGrey) / 4},
};

TEST(StretchDeinterlace, EachMethodInEachSampleLayout) {
  const auto stretch = MakeStretch();
  Bytes fields = TwoFieldGreys();
  for (const FormatCase& format : kFormats) {
    const std::string name(reinterpret_cast<const char*>(&format.fourCC), 4);
    Bytes interlaced(std::size_t(format.pitch) * kHeight * 3, 0);
    ASSERT_EQ(stretch->StretchRaw(VideoFourCC_BGRA, fields.data(), kWidth, kWidth * 4, kHeight, kSquare, kProgressive,
                                  format.fourCC, interlaced.data(), kWidth, format.pitch, kHeight, kSquare,
                                  kProgressive, kStretch),
              S_OK)
        << name;
    for (const MethodCase& m : kMethods) {
      SCOPED_TRACE(name + " method " + std::to_string(m.method));
      // A new zeroed buffer for each method keeps rows left by an earlier method from passing as
      // this one's result.
      Bytes progressive(interlaced.size(), 0);
      ASSERT_EQ(stretch->DeinterlaceRaw(format.fourCC, interlaced.data(), kWidth, format.pitch, kHeight,
                                        progressive.data(), m.method),
                S_OK);
      Bytes back(kWidth * kHeight * 4, 0);
      ASSERT_EQ(stretch->StretchRaw(format.fourCC, progressive.data(), kWidth, format.pitch, kHeight, kSquare,
                                    kProgressive, VideoFourCC_BGRA, back.data(), kWidth, kWidth * 4, kHeight, kSquare,
                                    kProgressive, kStretch),
                S_OK);
      // The conversions into the layout and back both round, hence the tolerance of 3, which is
      // far below the 70 levels between the blend and either field.
      const std::vector<int> greys = RowGreys(back);
      EXPECT_NEAR(greys.front(), m.firstRow, 3);
      EXPECT_NEAR(greys.back(), m.lastRow, 3);
      for (int row = 1; row + 1 < kHeight; ++row) EXPECT_NEAR(greys[std::size_t(row)], m.grey, 3) << "row " << row;
    }
  }
}

TEST(StretchDeinterlace, AnUnknownMethodConvertsTheFieldsAsTheyAre) {
  const auto stretch = MakeStretch();
  Bytes fields = TwoFieldGreys();
  Bytes copy(fields.size(), 0);
  // Values on both sides of the known methods must succeed. With BGRA in and out the copy can be
  // compared byte for byte, alpha included.
  for (INT method : {0, 4, -1}) {
    ASSERT_EQ(
        stretch->DeinterlaceRaw(VideoFourCC_BGRA, fields.data(), kWidth, kWidth * 4, kHeight, copy.data(), method),
        S_OK);
    EXPECT_EQ(copy, fields) << "method " << method;
  }
}

// Method 1 works with separate buffers, so the error comes from passing one pointer for both
// sides, and it has to be raised before a row is written.
TEST(StretchDeinterlace, TheSourceCannotBeItsOwnDestination) {
  Bytes fields = TwoFieldGreys();
  const Bytes before = fields;
  EXPECT_EQ(
      MakeStretch()->DeinterlaceRaw(VideoFourCC_BGRA, fields.data(), kWidth, kWidth * 4, kHeight, fields.data(), 1),
      ROVA_E_COLOR_CONVERSION);
  EXPECT_EQ(fields, before);
}

ComPtr<IRovaVideoFrame> SystemFrame(UINT fourCC, INT width, INT height, INT fieldOrder) {
  auto format = MakeVideoFormat(fourCC, width, height);
  format->SetFieldOrder(fieldOrder);
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  return frame;
}

INT FieldOrderOf(IRovaVideoFrame* frame) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  return format->GetFieldOrder();
}

// Each frame is read at its own pitch: a texture's rows are 256-byte
// aligned, a system-memory frame's are not.
TEST(StretchDeinterlace, FramesOfOnePictureAtDifferentPitches) {
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  auto format = MakeVideoFormat(VideoFourCC_NV12, 64, kHeight);
  format->SetFieldOrder(0);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  // Guards the premise of the test: with a pitch of 64 both frames would have the same row length
  // and mixing up their pitches would go unnoticed.
  ASSERT_NE(pitch, 64);
  // NV12 holds 16 luma rows and then 8 rows of interleaved chroma, so rows 16 to 23 get 128, the
  // neutral value.
  for (int row = 0; row < kHeight * 3 / 2; ++row)
    std::memset(pixels + row * pitch, row >= kHeight ? 128 : row % 2 ? kBottomGrey : kTopGrey, 64);
  raw->Unlock();

  const auto destination = SystemFrame(VideoFourCC_NV12, 64, kHeight, 0);
  ASSERT_EQ(MakeStretch()->DeinterlaceFrame(texture.Get(), destination.Get(), 2), S_OK);
  const BYTE* out = platform::QueryAs<IRovaSystemMemoryVideoFrame>(destination.Get())->GetBufferPointer();
  for (int row = 0; row < kHeight; ++row) EXPECT_EQ(out[row * 64 + 5], kBottomGrey) << "row " << row;
  EXPECT_EQ(out[kHeight * 64 + 5], 128);
  EXPECT_EQ(FieldOrderOf(destination.Get()), kProgressive);
}

// Both destinations start with field order 1, so reading back 2 shows that the failing call itself
// changed it. One differs from the source in width, the other in pixel format.
TEST(StretchDeinterlace, TheDestinationIsMarkedProgressiveEvenWhenNothingIsConverted) {
  const auto stretch = MakeStretch();
  const auto source = SystemFrame(VideoFourCC_I420, 64, 16, 0);
  const auto smaller = SystemFrame(VideoFourCC_I420, 32, 16, 1);
  EXPECT_EQ(stretch->DeinterlaceFrame(source.Get(), smaller.Get(), 1), E_INVALIDARG);
  EXPECT_EQ(FieldOrderOf(smaller.Get()), kProgressive);
  const auto otherFormat = SystemFrame(VideoFourCC_NV12, 64, 16, 1);
  EXPECT_EQ(stretch->DeinterlaceFrame(source.Get(), otherFormat.Get(), 1), E_INVALIDARG);
  EXPECT_EQ(FieldOrderOf(otherFormat.Get()), kProgressive);
  EXPECT_EQ(stretch->DeinterlaceFrame(nullptr, otherFormat.Get(), 1), E_POINTER);
}

}  // namespace
