#pragma once
// What the NVENC back-end tests share: the emulated device switched on with
// a capability set for the test's life, records of the three codecs, a run
// of generated frames through a back end, and ffprobe's answer on a
// written stream.

#include <filesystem>
#include <string>
#include <vector>

#include "TeskEncodeParam.h"
#include "TeskVideoEncoder.h"
#include "platform/com/ComPtr.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RecordingMultiplexer.h"
#include "support/ScopedEnvironment.h"

class ScopedEmulatedNvenc {
 public:
  explicit ScopedEmulatedNvenc(const platform::hw::EmulatedNvencSettings& settings = {});
  ~ScopedEmulatedNvenc();

 private:
  ScopedEnvironment environment_;
};

// Variable bitrate 1 Mbit/s, fastest preset, GOP 10.
TeskAvcEncodeParam NvAvcSettings();
TeskHevcEncodeParam NvHevcSettings();
TeskAv1EncodeParam NvAv1Settings();

// count moving frames from time 0, each accepted; then Flush.
void EncodeFrames(ITeskVideoEncoder& encoder, IRovaVideoInfo* format, int count);
// "key=value" lines of ffprobe's stream entries.
std::string ProbeStream(const std::filesystem::path& stream, const std::string& entries);
// The frames ffmpeg decodes from stream without an error; -1 on an error.
int DecodedFrames(const std::filesystem::path& stream);
// ffmpeg's trace_headers log of stream.
std::string TraceHeaders(const std::filesystem::path& stream);
std::size_t Occurrences(const std::string& text, const std::string& what);
