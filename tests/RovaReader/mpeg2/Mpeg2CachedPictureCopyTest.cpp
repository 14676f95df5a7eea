// Copying a cached picture into a caller's planes: every row lands one
// destination pitch apart, and a pitch narrower than the cached stride is
// never written past.

#include <gtest/gtest.h>

#include <vector>

#include "RovaReader/delivery/CachedPictureCopy.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// Builds the I420 system-memory frame that stands for the cached picture. Its calls are checked
// with EXPECT because a function that returns a value cannot use ASSERT, so a failed step is
// recorded and the test still runs on.
ComPtr<IRovaVideoFrame> CachedFrame(INT width, INT height) {
  ComPtr<IRovaVideoInfo> info;
  EXPECT_EQ(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(info->SetFourCC(VideoFourCC_I420), S_OK);
  info->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  return frame;
}

// One plane as the frame exposes it. The data pointer is borrowed from the frame, so the frame
// must be kept alive while a Plane is in use; stride is counted in bytes.
struct Plane {
  BYTE* data;
  INT stride;
  INT rows;
};

Plane PlaneOf(IRovaVideoFrame* frame, INT index) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  Plane plane{};
  EXPECT_EQ(memory->GetPlanePointer(index, &plane.data), S_OK);
  EXPECT_EQ(memory->GetPlaneLayout(index, nullptr, &plane.stride, &plane.rows), S_OK);
  return plane;
}

TEST(Mpeg2CachedPictureCopyTest, ANarrowerPitchGetsOnlyItsOwnBytes) {
  constexpr INT kWidth = 36;
  constexpr INT kHeight = 8;
  const ComPtr<IRovaVideoFrame> cached = CachedFrame(kWidth, kHeight);
  // Each byte tells its plane, row and column.
  for (INT index = 0; index < 3; ++index) {
    const Plane plane = PlaneOf(cached.Get(), index);
    for (INT row = 0; row < plane.rows; ++row) {
      for (INT column = 0; column < plane.stride; ++column) {
        // The cast wraps at 256. Plane 2, row 3, column 5 holds 128 + 21 + 5 = 154, and the step
        // of 7 per row makes a copy that starts a row at the wrong offset show up.
        plane.data[row * plane.stride + column] = static_cast<BYTE>(index * 64 + row * 7 + column);
      }
    }
  }
  const Plane luma = PlaneOf(cached.Get(), 0);
  // The pitches below are derived from kWidth, so they are narrower than the cached rows by the
  // intended amount only if the luma stride has no padding.
  ASSERT_EQ(luma.stride, kWidth);

  // Destination rows narrower than the cached ones, each plane its own
  // allocation so that a row written past its end is caught.
  const INT pitches[3] = {kWidth - 6, kWidth / 2 - 3, kWidth / 2 - 3};
  // I420 chroma has half the luma rows, so the destinations are 30 x 8, 15 x 4 and 15 x 4 bytes
  // with nothing to spare.
  const INT rows[3] = {kHeight, kHeight / 2, kHeight / 2};
  std::vector<std::vector<BYTE>> planes;
  platform::codecsdk::McFrameDescriptor destination{};
  for (INT index = 0; index < 3; ++index) {
    planes.emplace_back(static_cast<std::size_t>(pitches[index] * rows[index]), BYTE{0xEE});
  }
  for (INT index = 0; index < 3; ++index) {
    destination.plane[index] = planes[static_cast<std::size_t>(index)].data();
    destination.stride[index] = pitches[index];
  }
  ASSERT_EQ(CopyCachedPictureRows(cached.Get(), destination), 0u);
  for (INT index = 0; index < 3; ++index) {
    for (INT row = 0; row < rows[index]; ++row) {
      for (INT column = 0; column < pitches[index]; ++column) {
        // Reading back with the destination pitch proves where each row landed: luma row 2 must
        // begin at byte 60 with the value 14, not at byte 72 as in the cached plane.
        ASSERT_EQ(planes[static_cast<std::size_t>(index)][static_cast<std::size_t>(row * pitches[index] + column)],
                  static_cast<BYTE>(index * 64 + row * 7 + column))
            << index << " " << row << " " << column;
      }
    }
  }
}

TEST(Mpeg2CachedPictureCopyTest, AWiderPitchLeavesTheRowPaddingAlone) {
  const ComPtr<IRovaVideoFrame> cached = CachedFrame(16, 4);
  const Plane luma = PlaneOf(cached.Get(), 0);
  std::fill_n(luma.data, luma.stride * luma.rows, BYTE{0x11});
  // Each luma row now has 32 destination bytes that no cached byte belongs to. Only luma is filled
  // and compared; the chroma planes are there because a copy needs all three.
  const INT pitch = luma.stride + 32;
  std::vector<BYTE> planes[3] = {std::vector<BYTE>(static_cast<std::size_t>(pitch * 4), 0xEE),
                                 std::vector<BYTE>(static_cast<std::size_t>(pitch * 2), 0xEE),
                                 std::vector<BYTE>(static_cast<std::size_t>(pitch * 2), 0xEE)};
  platform::codecsdk::McFrameDescriptor destination{};
  for (INT index = 0; index < 3; ++index) {
    destination.plane[index] = planes[index].data();
    destination.stride[index] = pitch;
  }
  ASSERT_EQ(CopyCachedPictureRows(cached.Get(), destination), 0u);
  for (INT row = 0; row < 4; ++row) {
    EXPECT_EQ(planes[0][static_cast<std::size_t>(row * pitch)], 0x11);
    // This is the first byte after the copied row. It must keep the 0xEE fill, so a copy that
    // writes the whole pitch fails here.
    EXPECT_EQ(planes[0][static_cast<std::size_t>(row * pitch + luma.stride)], 0xEE);
  }
}

TEST(Mpeg2CachedPictureCopyTest, AMissingDestinationPlaneIsRefused) {
  const ComPtr<IRovaVideoFrame> cached = CachedFrame(16, 4);
  std::vector<BYTE> luma(64 * 4);
  // Value initialisation leaves the chroma pointers null. Only luma gets a target below, and the
  // copy must answer 1 instead of the 0 it gives for a full copy.
  platform::codecsdk::McFrameDescriptor destination{};
  destination.plane[0] = luma.data();
  destination.stride[0] = 64;
  EXPECT_EQ(CopyCachedPictureRows(cached.Get(), destination), 1u);
}

}  // namespace
