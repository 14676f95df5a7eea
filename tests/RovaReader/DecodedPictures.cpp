#include "DecodedPictures.h"

#include <gtest/gtest.h>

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
  for (std::size_t at = 0; at + pictureBytes <= all.size(); at += pictureBytes)
    pictures.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                          all.begin() + static_cast<std::ptrdiff_t>(at + pictureBytes));
  return pictures;
}
