/*
 * Builds the inputs a Quick Sync encode test needs and stores what comes out. MakeFormat makes the
 * format record, MovingPicture and FrameOfBytes allocate system-memory frames from it, and
 * WriteStream or WriteIvf puts the recorded units on disk. Failures while building a format or
 * frame go through EXPECT, so they mark the running test as failed without stopping the helper.
 * The file helpers report nothing themselves.
 */
#include "QsvTestMedia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

using platform::ComPtr;

namespace {

// Lowest byte first whatever the host's byte order: 30000 (0x7530) in 4 bytes becomes 30 75 00 00.
// bytes may be at most 8, since a shift by 64 is undefined.
void WriteLe(std::ofstream& file, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

ComPtr<IRovaVideoInfo> MakeFormat(UINT fourCC, INT width, INT height) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Codes outside the record's table are kept too, and some tests hand them on purpose.
  (void)format->SetFourCC(fourCC);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  format->SetFrameRate(RovaMakePair(30000, 1001));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  format->SetFieldOrder(2);
  return format;
}

ComPtr<IRovaVideoFrame> MovingPicture(IRovaVideoInfo* format, int index) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  BYTE* pixels = memory->GetBufferPointer();
  INT pitch = 0;
  // A format without planes gives an empty frame: nothing to paint.
  if (FAILED(memory->GetPlaneLayout(0, nullptr, &pitch, nullptr))) return frame;
  // Runs over the whole buffer with plane 0's pitch, so any further planes get the pattern too. At
  // x 3, y 1 picture 0 holds 3 ^ 1 = 2 and picture 1 holds 5 ^ 2 = 7: each step shifts the pattern
  // two bytes left and one row up.
  for (INT i = 0; i < memory->GetBufferSize(); ++i) {
    const INT x = i % pitch;
    const INT y = i / pitch;
    pixels[i] = static_cast<BYTE>((x + 2 * index) ^ (y + index));
  }
  return frame;
}

ComPtr<IRovaVideoFrame> FrameOfBytes(IRovaVideoInfo* format, const std::vector<BYTE>& bytes) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  EXPECT_GE(static_cast<std::size_t>(memory->GetBufferSize()), bytes.size());
  // The smaller size wins: too many bytes fail the check above but never overrun the frame, and
  // too few leave its tail as allocated.
  std::memcpy(memory->GetBufferPointer(), bytes.data(), std::min<std::size_t>(bytes.size(), memory->GetBufferSize()));
  return frame;
}

TeskAvcEncodeParam AvcSettings() {
  TeskAvcEncodeParam settings{};
  settings.RateControlMode = 0;
  settings.Bitrate = 1000000;
  settings.Profile = 100;
  settings.Level = 30;
  settings.EncodeQuality = 7;
  settings.BitDepth = 8;
  return settings;
}

void WriteStream(const std::vector<RecordingMultiplexer::Unit>& units, const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary);
  for (const auto& unit : units)
    if (unit.kind == RecordingMultiplexer::Kind::Video)
      file.write(reinterpret_cast<const char*>(unit.data.data()), static_cast<std::streamsize>(unit.data.size()));
}

void WriteIvf(const std::vector<RecordingMultiplexer::Unit>& units, const char* fourCC, int width, int height,
              const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary);
  file.write("DKIF", 4);
  WriteLe(file, 0, 2);
  WriteLe(file, 32, 2);
  file.write(fourCC, 4);
  WriteLe(file, static_cast<std::uint64_t>(width), 2);
  WriteLe(file, static_cast<std::uint64_t>(height), 2);
  WriteLe(file, 30000, 4);
  WriteLe(file, 1001, 4);
  WriteLe(file, units.size(), 4);
  WriteLe(file, 0, 4);
  std::uint64_t index = 0;
  // Each unit becomes one IVF frame whatever its kind, unlike in WriteStream, so callers pass
  // video units only. The 8-byte timestamp counts pictures in the header's 1001/30000 s time base.
  for (const auto& unit : units) {
    WriteLe(file, unit.data.size(), 4);
    WriteLe(file, index++, 8);
    file.write(reinterpret_cast<const char*>(unit.data.data()), static_cast<std::streamsize>(unit.data.size()));
  }
}

std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that can't be opened reads as an empty vector, not as an error.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
