#pragma once
// What the hardware decoder tests share: test clips made with ffmpeg in an
// MPEG transport stream (elementary streams as the demuxers hand them),
// ffmpeg's own per-picture checksums of a clip in a pixel format, the
// checksum of bytes, and a scope that switches the emulated GPU on.

#include <cstdint>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "platform/hw/EmulatedGpu.h"

// A clip of frames pictures of testsrc at size, encoded with the options.
bool EncodeClip(const std::string& path, const std::vector<std::string>& options, const std::string& size = "64x48",
                int frames = 10);

// The md5 column of "ffmpeg -f framemd5" for the clip's pictures converted
// to pixelFormat, after the filter when one is given; empty when ffmpeg
// fails.
std::vector<std::string> FrameMd5s(const std::string& path, const std::string& pixelFormat,
                                   const std::string& filter = {});

std::string Md5Hex(const Bytes& bytes);

// The emulated GPU for the life of the scope, with the given NVDEC limits;
// the defaults and the real (absent) hardware come back at its end.
class EmulatedGpuScope {
 public:
  explicit EmulatedGpuScope(const platform::hw::EmulatedNvdecSettings& settings = {});
  EmulatedGpuScope(const EmulatedGpuScope&) = delete;
  EmulatedGpuScope& operator=(const EmulatedGpuScope&) = delete;
  ~EmulatedGpuScope();
};
