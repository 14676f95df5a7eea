#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RawVideoFixture.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaSystemMemoryVideoFrame> MakeFrame(UINT fourCC, INT width, INT height) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // The record refuses some codes the frames lay out (W216, W416) but keeps them.
  (void)format->SetFourCC(fourCC);
  format->SetSize(RovaMakePair(width, height));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  ComPtr<IRovaSystemMemoryVideoFrame> memory;
  if (frame) {
    EXPECT_EQ(frame.As(memory), S_OK);
  }
  return memory;
}

// The shortest repeating unit (up to 16 bytes, as in v210) of a flat
// colour's samples, or empty when the bytes do not repeat.
std::vector<BYTE> RepeatingUnit(const BYTE* bytes, std::size_t size) {
  // Shorter periods are tried first, so a plane of equal bytes gives a unit of one byte, and NV12
  // chroma whose U and V differ gives two. The size must be at least 1, because a match copies
  // from the start of the bytes.
  for (std::size_t period = 1; period <= 16; ++period) {
    if (size % period != 0) continue;
    bool repeats = true;
    for (std::size_t i = period; i < size && repeats; ++i) repeats = bytes[i] == bytes[i % period];
    // The braces hold two pointers, which cannot convert to BYTE, so this copies the range between
    // them and is not a list of two elements.
    if (repeats) return {bytes, bytes + period};
  }
  return {};
}

struct LayoutCase {
  UINT fourCC;
  const char* pixelFormat;  // ffmpeg's name for the same layout
  INT width;
  INT height;
  // The v210 case names its own encoder, as v210 is a codec in ffmpeg and not a pixel format.
  const char* encoder = "rawvideo";
};

std::string Name(const LayoutCase& c) {
  const char name[] = {char(c.fourCC), char(c.fourCC >> 8), char(c.fourCC >> 16), char(c.fourCC >> 24), 0};
  return std::string(name) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
}

// Each plane, read through the frame's own pointers and geometry from a
// buffer holding ffmpeg's bytes, must cover exactly one flat plane of
// ffmpeg's picture, and the planes together the whole picture.
TEST(VideoFrameLayout, PlanesMatchTheBytesFfmpegWrites) {
  const LayoutCase cases[] = {
      {VideoFourCC_NV12, "nv12", 1920, 1080},
      {VideoFourCC_NV21, "nv21", 1920, 1080},
      {VideoFourCC_I420, "yuv420p", 1920, 1080},
      {VideoFourCC_IYUV, "yuv420p", 640, 480},
      {VideoFourCC_P010, "p010le", 1920, 1080},
      {VideoFourCC_P016, "p016le", 1280, 720},
      {VideoFourCC_X010, "yuv420p10le", 1920, 1080},
      {VideoFourCC_W010, "yuv420p10le", 1920, 1080},
      {VideoFourCC_I422, "yuv422p", 1920, 1080},
      {VideoFourCC_P210, "p210le", 1920, 1080},
      {VideoFourCC_P216, "p216le", 720, 480},
      {VideoFourCC_X210, "yuv422p10le", 1920, 1080},
      {VideoFourCC_W210, "yuv422p10le", 1920, 1080},
      {VideoFourCC_I444, "yuv444p", 1920, 1080},
      {VideoFourCC_X410, "yuv444p10le", 1920, 1080},
      {VideoFourCC_W410, "yuv444p10le", 1920, 1080},
      {VideoFourCC_YUY2, "yuyv422", 1920, 1080},
      {VideoFourCC_YVYU, "yvyu422", 1920, 1080},
      {VideoFourCC_UYVY, "uyvy422", 1920, 1080},
      {VideoFourCC_BGRA, "bgra", 1920, 1080},
      {VideoFourCC_ARGB, "argb", 1920, 1080},
      {VideoFourCC_BGR3, "bgr24", 1920, 1080},
      {VideoFourCC_Y416, "ayuv64le", 1920, 1080},
      {VideoFourCC_v210, "yuv422p10le", 1920, 1080, "v210"},
      // Odd heights: the buffer holds the rounded-up chroma rows ffmpeg
      // writes, while the planes keep their offsets; the second chroma
      // plane of three then starts half a row before ffmpeg's, so only the
      // first two planes are compared.
      {VideoFourCC_NV12, "nv12", 1920, 1081},
      {VideoFourCC_I420, "yuv420p", 100, 11},
      {VideoFourCC_P010, "p010le", 64, 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c));
    std::string error;
    const auto reference = MakeRawVideoFrame(c.pixelFormat, c.width, c.height, c.encoder, error);
    ASSERT_TRUE(reference) << error;

    auto frame = MakeFrame(c.fourCC, c.width, c.height);
    ASSERT_TRUE(frame);
    // Must stop the test on a mismatch, since the copy below writes the reference's full size into
    // the frame's buffer.
    ASSERT_EQ(frame->GetBufferSize(), static_cast<INT>(reference->size()));
    std::memcpy(frame->GetBufferPointer(), reference->data(), reference->size());

    std::vector<BYTE> previousUnit;
    const BYTE* end = frame->GetBufferPointer();
    // For I420 at 100 x 11, ffmpeg writes 6 chroma rows of 50 bytes, so its third plane starts at
    // 1100 + 300 = 1400, while the frame's starts at 1375.
    const INT planes = c.height % 2 == 0 ? frame->GetPlaneCount() : std::min(frame->GetPlaneCount(), 2);
    for (INT plane = 0; plane < planes; ++plane) {
      BYTE* pointer = nullptr;
      INT width = 0, stride = 0, height = 0;
      ASSERT_EQ(frame->GetPlanePointer(plane, &pointer), S_OK) << plane;
      ASSERT_EQ(frame->GetPlaneLayout(plane, &width, &stride, &height), S_OK) << plane;
      ASSERT_NE(pointer, nullptr) << plane;
      EXPECT_GT(width, 0) << plane;
      const std::size_t bytes = static_cast<std::size_t>(stride) * height;
      // Has to come before RepeatingUnit, which may read all of these bytes, row padding included.
      ASSERT_LE(pointer + bytes, frame->GetBufferPointer() + frame->GetBufferSize()) << plane;

      const auto unit = RepeatingUnit(pointer, bytes);
      EXPECT_FALSE(unit.empty()) << "plane " << plane << " straddles two of ffmpeg's planes";
      // Relies on neighbouring planes of the flat colour holding different samples: a plane placed
      // wholly inside the one before would still repeat, but with that plane's unit. The first
      // plane is compared with an empty unit.
      EXPECT_NE(unit, previousUnit) << "plane " << plane << " starts inside the plane before it";
      previousUnit = unit;
      end = pointer + bytes;
    }
    if (c.height % 2 == 0) {
      // At odd heights the planes stop short of the rounded-up chroma rows: I420 at 100 x 11 ends
      // at 1375 + 250 = 1625 of 1700 bytes.
      EXPECT_EQ(end, frame->GetBufferPointer() + frame->GetBufferSize()) << "the planes end where ffmpeg's do";
    }
  }
}

TEST(VideoFrameLayout, PlaneGeometryAndOffsets) {
  struct Case {
    UINT fourCC;
    INT width, height;
    INT bufferSize;
    std::vector<std::vector<INT>> planes;  // width, stride, height, offset
  };
  // Some rows are padded: RGB3 five wide needs 15 bytes and takes 16, and v210 takes 128 bytes per
  // 48 pixels, so 49 pixels take 256. Odd widths round up to a chroma pair: NV12 at 5 x 4 has rows
  // of 6 bytes, so chroma starts at 6 * 4 = 24 and the buffer ends at 24 + 6 * 2 = 36. I420's
  // chroma planes are then (5 + 1) / 2 = 3 wide.
  const Case cases[] = {
      {VideoFourCC_NV12, 1920, 1080, 3110400, {{1920, 1920, 1080, 0}, {1920, 1920, 540, 2073600}}},
      {VideoFourCC_I420, 100, 11, 1700, {{100, 100, 11, 0}, {50, 50, 5, 1100}, {50, 50, 5, 1375}}},
      {VideoFourCC_YV16, 64, 3, 384, {{64, 64, 3, 0}, {32, 32, 3, 192}, {32, 32, 3, 288}}},
      {VideoFourCC_W012, 10, 4, 120, {{10, 20, 4, 0}, {5, 10, 2, 80}, {5, 10, 2, 100}}},
      {VideoFourCC_W216, 10, 3, 120, {{10, 20, 3, 0}, {5, 10, 3, 60}, {5, 10, 3, 90}}},
      {VideoFourCC_W416, 10, 3, 180, {{10, 20, 3, 0}, {10, 20, 3, 60}, {10, 20, 3, 120}}},
      {VideoFourCC_RGB3, 5, 2, 32, {{5, 16, 2, 0}}},
      {VideoFourCC_v210, 49, 1, 256, {{49, 256, 1, 0}}},
      {VideoFourCC_b64a, 3, 3, 72, {{3, 24, 3, 0}}},
      // Odd widths: the rows hold the last column's whole chroma pair.
      {VideoFourCC_NV12, 5, 4, 36, {{5, 6, 4, 0}, {5, 6, 2, 24}}},
      {VideoFourCC_I420, 5, 4, 36, {{5, 6, 4, 0}, {3, 3, 2, 24}, {3, 3, 2, 30}}},
      {VideoFourCC_P010, 3, 2, 24, {{3, 8, 2, 0}, {3, 8, 1, 16}}},
      {VideoFourCC_I422, 7, 1, 16, {{7, 8, 1, 0}, {4, 4, 1, 8}, {4, 4, 1, 12}}},
      {VideoFourCC_YUY2, 5, 2, 24, {{5, 12, 2, 0}}},
      {VideoFourCC_Y210, 3, 1, 16, {{3, 16, 1, 0}}},
      {VideoFourCC_I444, 5, 2, 30, {{5, 5, 2, 0}, {5, 5, 2, 10}, {5, 5, 2, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name({c.fourCC, "", c.width, c.height}));
    auto frame = MakeFrame(c.fourCC, c.width, c.height);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetBufferSize(), c.bufferSize);
    // Stops a wrong plane count before the loop uses it to index c.planes.
    ASSERT_EQ(frame->GetPlaneCount(), static_cast<INT>(c.planes.size()));
    for (INT plane = 0; plane < frame->GetPlaneCount(); ++plane) {
      INT width = 0, stride = 0, height = 0;
      BYTE* pointer = nullptr;
      ASSERT_EQ(frame->GetPlaneLayout(plane, &width, &stride, &height), S_OK);
      ASSERT_EQ(frame->GetPlanePointer(plane, &pointer), S_OK);
      // The outer parentheses keep the commas inside the braces from splitting the macro's
      // arguments.
      EXPECT_EQ((std::vector<INT>{width, stride, height, static_cast<INT>(pointer - frame->GetBufferPointer())}),
                c.planes[plane])
          << "plane " << plane;
    }
    // The format record tells callers the same row size (or none, for the
    // few formats it knows no stride of).
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(platform::QueryAs<IRovaVideoFrame>(frame.Get())->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    if (format->GetStride() != 0) {
      EXPECT_EQ(format->GetStride(), c.planes[0][1]);
    }
    BYTE* pointer = nullptr;
    // Valid indexes run from 0 to the count minus 1; this call tries the first one above that
    // range and the next call the first one below.
    EXPECT_EQ(frame->GetPlanePointer(frame->GetPlaneCount(), &pointer), E_INVALIDARG);
    EXPECT_EQ(frame->GetPlaneLayout(-1, nullptr, nullptr, nullptr), E_INVALIDARG);
  }
}

}  // namespace
