/*
 * Turns a size, a rate and a count into raw pictures in memory, then copies those bytes into frame
 * objects. The scratch file holds the pictures back to back with no headers, so it is cut up by
 * byte count alone. A file that ends early yields fewer pictures, which a caller notices by
 * comparing the vector's size with the count it asked for.
 */
#pragma once
// Pictures of FFmpeg's testsrc2 pattern as NV12, made once by the ffmpeg
// program into a scratch file, and the system-memory frames that carry them.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "RunFfmpeg.h"
#include "platform/com/ComPtr.h"

namespace bench {

// Empty when ffmpeg fails.
inline std::vector<std::vector<BYTE>> TestsrcNv12Pictures(int width, int height, int rate, int count) {
  const std::filesystem::path raw =
      std::filesystem::temp_directory_path() /
      ("testsrc2-" + std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(getpid()) + ".nv12");
  // Full-size luma plus interleaved chroma of half the height: 1920x1080 gives 2073600 + 1036800 =
  // 3110400 bytes.
  const std::size_t frameSize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
  std::vector<std::vector<BYTE>> pictures;
  const std::string source =
      "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + std::to_string(rate);
  if (!RunFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", std::to_string(count), "-pix_fmt", "nv12", "-f", "rawvideo",
                  raw.string()}))
    return pictures;
  std::ifstream file(raw, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    std::vector<BYTE> picture(frameSize);
    // A short read ends the loop before the push, so no partly filled picture is returned.
    if (!file.read(reinterpret_cast<char*>(picture.data()), static_cast<std::streamsize>(frameSize))) break;
    pictures.push_back(std::move(picture));
  }
  std::filesystem::remove(raw);
  return pictures;
}

inline std::vector<platform::ComPtr<IRovaVideoFrame>> Nv12Frames(IRovaVideoInfo* format,
                                                                 const std::vector<std::vector<BYTE>>& pictures) {
  std::vector<platform::ComPtr<IRovaVideoFrame>> frames;
  for (const auto& picture : pictures) {
    platform::ComPtr<IRovaVideoFrame> frame;
    CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr);
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    // The bytes go over in one run, so format must describe the same size with unpadded rows.
    std::copy(picture.begin(), picture.end(), memory->GetBufferPointer());
    frames.push_back(frame);
  }
  return frames;
}

}  // namespace bench
