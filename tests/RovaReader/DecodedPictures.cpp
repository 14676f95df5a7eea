/*
 * Turns decoded video frames into plain byte vectors and times that tests can compare. The
 * MakeFrame overloads allocate a target in the format a decoder or reader reports, PackedPlanes
 * flattens a filled frame, and RawPictures cuts a file of raw video into pictures of a fixed size.
 * ExpectI420AndNv12Agree joins these steps to check one frame in two layouts.
 */
#include "DecodedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "RovaVideoFrame.h"

using platform::ComPtr;

ComPtr<IRovaVideoFrame> MakeFrame(IMCLLVideoDecoder* decoder) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  return frame;
}

// Layout widths count samples while the pointer counts bytes, hence the factor; a wrong one would
// cut rows short or run into padding. A plane that cannot be read gives an empty result, not a
// partial one.
Bytes PackedPlanes(IRovaVideoFrame* frame, INT bytesPerSample) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  Bytes packed;
  for (INT plane = 0; plane < memory->GetPlaneCount(); ++plane) {
    BYTE* pointer = nullptr;
    INT width = 0;
    INT stride = 0;
    INT height = 0;
    if (FAILED(memory->GetPlanePointer(plane, &pointer)) ||
        FAILED(memory->GetPlaneLayout(plane, &width, &stride, &height)))
      return {};
    for (INT row = 0; row < height; ++row)
      packed.insert(packed.end(), pointer + row * stride, pointer + row * stride + width * bytesPerSample);
  }
  return packed;
}

ComPtr<IRovaVideoFrame> MakeFrame(IRovaFileReader* reader) {
  ComPtr<IRovaVideoInfo> info;
  EXPECT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  return frame;
}

void ExpectI420AndNv12Agree(IRovaFileReader* reader, INT frame, std::size_t width, std::size_t height) {
  const ComPtr<IRovaVideoFrame> planar = MakeFrame(reader);
  const ComPtr<IRovaVideoFrame> semiPlanar = MakeFrame(reader);
  // A failed ASSERT leaves only this helper, so the calling test goes on.
  ASSERT_TRUE(planar && semiPlanar);
  ASSERT_EQ(reader->GetVideoBuffer(frame, VideoFourCC_I420, planar.Get(), 0), S_OK);
  ASSERT_EQ(reader->GetVideoBuffer(frame, VideoFourCC_NV12, semiPlanar.Get(), 0), S_OK);
  const Bytes i420 = PackedPlanes(planar.Get());
  const Bytes nv12 = PackedPlanes(semiPlanar.Get());
  const std::size_t luma = width * height;
  ASSERT_EQ(i420.size(), luma * 3 / 2);
  ASSERT_EQ(nv12.size(), luma * 3 / 2);
  EXPECT_TRUE(std::equal(i420.begin(), i420.begin() + static_cast<std::ptrdiff_t>(luma), nv12.begin()));
  // Chroma is stored as U, V pairs in NV12 and as two planes in I420. At 64x48 luma is 3072, so
  // the first V is nv12[3073] and i420[3840].
  for (std::size_t i = 0; i < luma / 4; ++i) {
    ASSERT_EQ(nv12[luma + 2 * i], i420[luma + i]) << i;
    ASSERT_EQ(nv12[luma + 2 * i + 1], i420[luma + luma / 4 + i]) << i;
  }
}

// Returns -1 when the frame has no time, which keeps a real time of 0 distinct.
INT64 PictureTime(IRovaVideoFrame* frame) {
  ComPtr<IRovaUserData> userData;
  UINT64 value = 0;
  if (FAILED(frame->GetUserData(userData.ReleaseAndGetAddressOf())) || !userData ||
      FAILED(userData->GetValue(ROVA_USERDATA_PRESENTATION_TIME, &value)))
    return -1;
  return static_cast<INT64>(value);
}

std::vector<Bytes> RawPictures(const std::string& path, std::size_t pictureBytes) {
  std::ifstream file(path, std::ios::binary);
  const Bytes all((std::istreambuf_iterator<char>(file)), {});
  std::vector<Bytes> pictures;
  // A shorter rest at the end is dropped: 10000 bytes at 4608 a picture give two. The size must
  // not be zero, or the loop would not advance.
  for (std::size_t at = 0; at + pictureBytes <= all.size(); at += pictureBytes)
    pictures.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                          all.begin() + static_cast<std::ptrdiff_t>(at + pictureBytes));
  return pictures;
}
