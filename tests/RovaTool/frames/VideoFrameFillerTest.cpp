/*
 * Tests the filler that paints a rectangle of a picture black in the picture's own pixel format.
 * Raw pictures and frames are first set to a marker byte, then painted, then compared whole with
 * an expected image built from a list of byte runs, so a byte painted outside the rectangle, in
 * the row padding or past the picture counts as an error. A second check sends painted pictures
 * through the converter and looks for black in the result. The frame tests add what a raw picture
 * lacks: overlays, and a texture with more rows than its picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/FormatRecords.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<std::uint8_t>;

// Occurs in none of the expected black values, so a byte that was missed cannot pass for a painted
// one.
constexpr std::uint8_t kUntouched = 0xAA;
constexpr INT kWidth = 64, kHeight = 8;

// unitCount copies of unit in each of rows rows, the first at offset.
struct Run {
  std::size_t offset;
  std::size_t pitch;
  int rows;
  Bytes unit;
  int unitCount;
};

// An empty list of runs means the picture must stay as it was. FillRaw still returns S_OK for such
// cases, so the bytes are what tells them apart.
struct FillCase {
  const char* name;
  UINT fourCC;
  INT pitch;
  RECT rectangle;
  std::vector<Run> runs;
};

// Uses at() for the writes, so a run that reaches past the picture throws instead of writing
// outside the vector. Where runs overlap, the later one wins.
Bytes Expected(std::size_t size, const std::vector<Run>& runs) {
  Bytes bytes(size, kUntouched);
  for (const Run& run : runs)
    for (int row = 0; row < run.rows; ++row)
      for (int unit = 0; unit < run.unitCount; ++unit)
        for (std::size_t i = 0; i < run.unit.size(); ++i)
          bytes.at(run.offset + std::size_t(row) * run.pitch + std::size_t(unit) * run.unit.size() + i) = run.unit[i];
  return bytes;
}

// The middle of a 64 x 8 picture, (8, 2) to (40, 6): 32 x 4 pixels.
constexpr RECT kMiddle{8, 2, 40, 6};
// One v210 group: 16 bytes that hold six pixels together, so the smallest unit that can be painted
// is wider than a pixel.
const Bytes kV210Group{0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04, 0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04};

// Offsets follow from the pitch. For I420 the rectangle at (8, 2) starts at 2 * 256 + 8 = 520. The
// first chroma plane begins at 8 * 256 = 2048 with half the pitch, so its run starts at 2048 + 128
// + 4 = 2180, and the second lies 4 * 128 = 512 bytes further on. Odd corners are halved downwards
// at both ends: columns 3 to 41 become 1 to 20, 19 samples. In v210 the columns 8 to 39 touch
// groups 1 to 6, hence six units from 2 * 256 + 16 = 528.
const FillCase kFillCases[] = {
    {"I420 middle",
     VideoFourCC_I420,
     256,
     kMiddle,
     {{520, 256, 4, {16}, 32}, {2180, 128, 2, {128}, 16}, {2692, 128, 2, {128}, 16}}},
    {"YV12 middle",
     VideoFourCC_YV12,
     256,
     kMiddle,
     {{520, 256, 4, {16}, 32}, {2180, 128, 2, {128}, 16}, {2692, 128, 2, {128}, 16}}},
    {"I420 beyond every edge",
     VideoFourCC_I420,
     256,
     {-4, -2, 100, 100},
     {{0, 256, 8, {16}, 64}, {2048, 128, 4, {128}, 32}, {2560, 128, 4, {128}, 32}}},
    {"I420 odd corners",
     VideoFourCC_I420,
     256,
     {3, 1, 41, 7},
     {{259, 256, 6, {16}, 38}, {2049, 128, 3, {128}, 19}, {2561, 128, 3, {128}, 19}}},
    {"I420 empty", VideoFourCC_I420, 256, {10, 2, 10, 6}, {}},
    {"I420 inverted", VideoFourCC_I420, 256, {40, 6, 8, 2}, {}},
    {"I420 outside", VideoFourCC_I420, 256, {64, 0, 80, 8}, {}},
    {"I422 middle",
     VideoFourCC_I422,
     256,
     kMiddle,
     {{520, 256, 4, {16}, 32}, {2308, 128, 4, {128}, 16}, {3332, 128, 4, {128}, 16}}},
    {"I444 middle",
     VideoFourCC_I444,
     256,
     kMiddle,
     {{520, 256, 4, {16}, 32}, {2568, 256, 4, {128}, 32}, {4616, 256, 4, {128}, 32}}},
    {"NV12 middle", VideoFourCC_NV12, 256, kMiddle, {{520, 256, 4, {16}, 32}, {2312, 256, 2, {128, 128}, 16}}},
    {"P010 middle",
     VideoFourCC_P010,
     256,
     kMiddle,
     {{528, 256, 4, {0x00, 0x10}, 32}, {2320, 256, 2, {0x00, 0x80, 0x00, 0x80}, 16}}},
    {"P210 middle",
     VideoFourCC_P210,
     256,
     kMiddle,
     {{528, 256, 4, {0x00, 0x10}, 32}, {2576, 256, 4, {0x00, 0x80, 0x00, 0x80}, 16}}},
    // Low-bit containers: 10-bit black is 64, neutral chroma 512.
    {"W010 middle",
     VideoFourCC_W010,
     256,
     kMiddle,
     {{528, 256, 4, {0x40, 0x00}, 32}, {2184, 128, 2, {0x00, 0x02}, 16}, {2696, 128, 2, {0x00, 0x02}, 16}}},
    {"W016 middle",
     VideoFourCC_W016,
     256,
     kMiddle,
     {{528, 256, 4, {0x00, 0x10}, 32}, {2184, 128, 2, {0x00, 0x80}, 16}, {2696, 128, 2, {0x00, 0x80}, 16}}},
    {"W210 middle",
     VideoFourCC_W210,
     256,
     kMiddle,
     {{528, 256, 4, {0x40, 0x00}, 32}, {2312, 128, 4, {0x00, 0x02}, 16}, {3336, 128, 4, {0x00, 0x02}, 16}}},
    {"W410 middle",
     VideoFourCC_W410,
     256,
     kMiddle,
     {{528, 256, 4, {0x40, 0x00}, 32}, {2576, 256, 4, {0x00, 0x02}, 32}, {4624, 256, 4, {0x00, 0x02}, 32}}},
    {"YUY2 middle", VideoFourCC_YUY2, 256, kMiddle, {{528, 256, 4, {16, 128}, 32}}},
    {"UYVY middle", VideoFourCC_UYVY, 256, kMiddle, {{528, 256, 4, {128, 16}, 32}}},
    {"Y210 middle", VideoFourCC_Y210, 256, kMiddle, {{544, 256, 4, {0x00, 0x10, 0x00, 0x80}, 32}}},
    {"v210 middle", VideoFourCC_v210, 256, kMiddle, {{528, 256, 4, kV210Group, 6}}},
    // Every group a pixel of the rectangle lies in, the last one included.
    {"v210 across a group edge", VideoFourCC_v210, 256, {5, 7, 7, 8}, {{1792, 256, 1, kV210Group, 2}}},
    {"Y410 middle", VideoFourCC_Y410, 256, kMiddle, {{544, 256, 4, {0x00, 0x02, 0x01, 0xE0}, 32}}},
    {"Y416 middle",
     VideoFourCC_Y416,
     512,
     kMiddle,
     {{1088, 512, 4, {0x00, 0x80, 0x00, 0x10, 0x00, 0x80, 0xFF, 0xFF}, 32}}},
    {"AYUV middle", VideoFourCC_AYUV, 256, kMiddle, {{544, 256, 4, {128, 128, 16, 255}, 32}}},
    {"VUYA middle", VideoFourCC_VUYA, 256, kMiddle, {{544, 256, 4, {255, 16, 128, 128}, 32}}},
    {"BGRA middle", VideoFourCC_BGRA, 256, kMiddle, {{544, 256, 4, {0, 0, 0, 0}, 32}}},
    {"AR10 middle", VideoFourCC_AR10, 256, kMiddle, {{544, 256, 4, {0, 0, 0, 0}, 32}}},
    {"RGB3 middle", VideoFourCC_RGB3, 256, kMiddle, {{536, 256, 4, {0, 0, 0}, 32}}},
    {"A64L middle", VideoFourCC_A64L, 512, kMiddle, {{1088, 512, 4, {0, 0, 0, 0, 0, 0, 0, 0}, 32}}},
    {"NV24 has no black", RovaFourCC("NV24"), 256, kMiddle, {}},
    {"GRAY has no black", RovaFourCC("GRAY"), 256, kMiddle, {}},
    {"BGRA rows longer than the pitch", VideoFourCC_BGRA, 255, kMiddle, {}},
};

ComPtr<IRovaVideoFrameFiller> MakeFiller() {
  ComPtr<IRovaVideoFrameFiller> filler;
  EXPECT_EQ(CreateRovaVideoFrameFiller(filler.ReleaseAndGetAddressOf(), nullptr), S_OK);
  return filler;
}

TEST(VideoFrameFiller, PaintsEachFormatsBlackOverTheClippedRectangle) {
  const auto filler = MakeFiller();
  for (const FillCase& c : kFillCases) {
    SCOPED_TRACE(c.name);
    // Three full planes of pitch times height are the most a format in the table needs, as I444
    // does. Smaller formats leave a tail that must keep its marker bytes.
    Bytes picture(std::size_t(c.pitch) * kHeight * 3, kUntouched);
    EXPECT_EQ(filler->FillRaw(c.fourCC, picture.data(), kWidth, c.pitch, kHeight, &c.rectangle), S_OK);
    EXPECT_EQ(picture, Expected(picture.size(), c.runs));
  }
}

TEST(VideoFrameFiller, WithoutARectanglePaintsTheWholePicture) {
  Bytes picture(256 * kHeight * 2, kUntouched);
  EXPECT_EQ(MakeFiller()->FillRaw(VideoFourCC_NV12, picture.data(), kWidth, 256, kHeight, nullptr), S_OK);
  // Columns 64 to 255 of each row are padding and stay untouched, as does what follows the chroma
  // rows at byte 3072.
  EXPECT_EQ(picture, Expected(picture.size(), {{0, 256, 8, {16}, 64}, {2048, 256, 4, {128}, 64}}));
}

TEST(VideoFrameFiller, PicturesThatCannotBePaintedAreLeftAlone) {
  const auto filler = MakeFiller();
  Bytes picture(256 * kHeight * 2, kUntouched);
  const Bytes untouched = picture;
  // A picture that cannot be painted is not an error for FillRaw, so each call returns S_OK and
  // the comparison at the end carries the test.
  EXPECT_EQ(filler->FillRaw(VideoFourCC_I420, nullptr, kWidth, 256, kHeight, nullptr), S_OK);
  EXPECT_EQ(filler->FillRaw(VideoFourCC_I420, picture.data(), 0, 256, kHeight, nullptr), S_OK);
  EXPECT_EQ(filler->FillRaw(VideoFourCC_I420, picture.data(), kWidth, 256, -1, nullptr), S_OK);
  EXPECT_EQ(filler->FillRaw(VideoFourCC_I420, picture.data(), kWidth, -256, kHeight, nullptr), S_OK);
  // A P010 row of 64 pixels takes 128 bytes. Painting at a pitch of 64 would make the rows
  // overlap, so nothing is painted.
  EXPECT_EQ(filler->FillRaw(VideoFourCC_P010, picture.data(), kWidth, kWidth, kHeight, nullptr), S_OK)
      << "a pitch of half a 16-bit row";
  EXPECT_EQ(picture, untouched);
}

// The converter must read each painted picture as black: luma 16 and
// neutral chroma, or RGB 0.
TEST(VideoFrameFiller, TheConverterReadsEveryPaintedBlackAsBlack) {
  const UINT formats[] = {VideoFourCC_I420, VideoFourCC_YV12, VideoFourCC_I422, VideoFourCC_I444, VideoFourCC_NV12,
                          VideoFourCC_NV21, VideoFourCC_P010, VideoFourCC_P016, VideoFourCC_P210, VideoFourCC_W010,
                          VideoFourCC_W016, VideoFourCC_W210, VideoFourCC_W410, VideoFourCC_W416, VideoFourCC_YUY2,
                          VideoFourCC_UYVY, VideoFourCC_YVYU, VideoFourCC_Y210, VideoFourCC_Y216, VideoFourCC_v210,
                          VideoFourCC_Y410, VideoFourCC_Y416, VideoFourCC_AYUV, VideoFourCC_VUYA, VideoFourCC_BGRA,
                          VideoFourCC_ARGB, VideoFourCC_BGR4, VideoFourCC_RGB3, VideoFourCC_BGR3, VideoFourCC_AB10,
                          VideoFourCC_AR10, VideoFourCC_A64L, VideoFourCC_b64a};
  // Eight bytes a pixel is the widest format in the list, so one pitch serves them all. A side of
  // 96 is even, as subsampled chroma needs, and is 16 whole v210 groups.
  constexpr INT kSide = 96, kPitch = 96 * 8;
  const auto filler = MakeFiller();
  ComPtr<IRovaStretch> stretch;
  ASSERT_EQ(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr), S_OK);
  for (const UINT fourCC : formats) {
    // The code's four bytes in memory are its four characters, which labels a failure with the
    // format's name.
    const std::string name(reinterpret_cast<const char*>(&fourCC), 4);
    SCOPED_TRACE(name);
    Bytes picture(std::size_t(kPitch) * kSide * 3, kUntouched);
    // S_OK alone does not prove that something was painted, since a format without a known black
    // gives it too. The converted values below do.
    ASSERT_EQ(filler->FillRaw(fourCC, picture.data(), kSide, kPitch, kSide, nullptr), S_OK);
    Bytes yuv(std::size_t(kSide) * kSide * 3, kUntouched);
    ASSERT_EQ(stretch->StretchRaw(fourCC, picture.data(), kSide, kPitch, kSide, RovaMakePair(1, 1), 2, VideoFourCC_I444,
                                  yuv.data(), kSide, kSide, kSide, RovaMakePair(1, 1), 2, 2),
              S_OK);
    const std::size_t plane = std::size_t(kSide) * kSide;
    for (std::size_t i = 0; i < yuv.size(); ++i) {
      // The I444 output is three tightly packed 96 x 96 planes, so the first 9216 bytes are luma
      // and the rest chroma. The tolerance of 1 leaves room for rounding in the conversion. ASSERT
      // stops at the first wrong byte instead of reporting thousands.
      ASSERT_NEAR(yuv[i], i < plane ? 16 : 128, 1) << "at byte " << i;
    }
  }
}

ComPtr<IRovaVideoFrame> SystemMemoryFrame(UINT fourCC, INT width, INT height) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(),
                                             MakeVideoFormat(fourCC, width, height).Get(), nullptr),
            S_OK);
  return frame;
}

// The caller has to know how many bytes the lock covers, since size is not checked against the
// frame. The copy is taken before Unlock because a mapped texture's pointer is not valid
// afterwards.
Bytes FramePixels(IRovaVideoFrame* frame, std::size_t size) {
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  EXPECT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  Bytes bytes(pixels, pixels + size);
  raw->Unlock();
  return bytes;
}

TEST(VideoFrameFiller, FillsASystemMemoryFrameAndDropsItsOverlays) {
  const auto frame = SystemMemoryFrame(VideoFourCC_I420, kWidth, kHeight);
  const auto storage = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  // 64 x 8 in I420 is 512 + 128 + 128 = 768 bytes. The frame's rows are 64 bytes long without
  // padding, so the offsets below differ from those in the table: 2 * 64 + 8 = 136.
  std::fill_n(storage->GetBufferPointer(), kWidth * kHeight * 3 / 2, kUntouched);
  const auto overlays = platform::QueryAs<IRovaVideoFrameOverlayControl>(frame.Get());
  ComPtr<IRovaImageOverlay> overlay;
  ASSERT_EQ(CreateRovaImageOverlay(overlay.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(overlays->Add(overlay.Get()), S_OK);

  EXPECT_EQ(MakeFiller()->FillFrame(frame.Get(), &kMiddle), S_OK);
  EXPECT_EQ(FramePixels(frame.Get(), kWidth * kHeight * 3 / 2),
            Expected(kWidth * kHeight * 3 / 2,
                     {{136, 64, 4, {16}, 32}, {512 + 32 + 4, 32, 2, {128}, 16}, {640 + 32 + 4, 32, 2, {128}, 16}}));
  // The overlays go even though just the middle of the picture was painted.
  EXPECT_EQ(overlays->GetCount(), 0);
}

// Unlike FillRaw, which accepts null pixels with S_OK, FillFrame reports a missing frame as a
// failure.
TEST(VideoFrameFiller, ANullFrameFails) { EXPECT_EQ(MakeFiller()->FillFrame(nullptr, nullptr), E_FAIL); }

// A texture may hold more rows than its picture: the chroma rows follow all
// of the texture's luma rows.
TEST(VideoFrameFiller, FillsATextureFrameAtItsRowPitchAndTextureHeight) {
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(
      CreateRovaD3D11TextureVideoFrame(frame.ReleaseAndGetAddressOf(),
                                       MakeVideoFormat(VideoFourCC_NV12, kWidth, kHeight).Get(), device.Get(), nullptr),
      S_OK);
  const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame.Get());
  constexpr INT kTextureRows = 16;
  // Replaces the texture made at creation with one of 16 rows for an 8-row picture, so that
  // picture height and texture height give different chroma offsets.
  ASSERT_EQ(texture->CreateTexture(VideoFourCC_NV12, kWidth, kHeight, 128, kTextureRows), S_OK);
  constexpr std::size_t kPitch = 256;  // 128 bytes rounded up to the host's row alignment
  constexpr std::size_t kSize = kPitch * kTextureRows * 3 / 2;
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame.Get());
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  // The fill below writes kSize bytes computed from this pitch; with a smaller one it would run
  // past the mapped memory, so the test has to stop here.
  ASSERT_EQ(std::size_t(pitch), kPitch);
  std::fill_n(pixels, kSize, kUntouched);
  raw->Unlock();

  EXPECT_EQ(MakeFiller()->FillFrame(frame.Get(), nullptr), S_OK);
  // Chroma starts after all 16 texture rows, at byte 4096. Counting from the picture's 8 rows
  // would put it at 2048, in luma rows that must stay untouched.
  EXPECT_EQ(FramePixels(frame.Get(), kSize),
            Expected(kSize, {{0, kPitch, kHeight, {16}, kWidth}, {kPitch * kTextureRows, kPitch, 4, {128}, kWidth}}));
}

}  // namespace
