#pragma once
// Formats, generated pictures and stream checks for the Quick Sync back-end
// tests: system-memory frames of a FourCC filled with a moving pattern, the
// H.264 settings the tests start from, and the units a recording
// multiplexer got written out as one elementary stream or an IVF file.

#include <filesystem>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "TeskEncodeParam.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingMultiplexer.h"

constexpr INT64 kFrameTicks = 900900;  // one picture at 30000/1001 in 27 MHz ticks

platform::ComPtr<IRovaVideoInfo> MakeFormat(UINT fourCC, INT width, INT height);
// A picture of format whose bytes move with index.
platform::ComPtr<IRovaVideoFrame> MovingPicture(IRovaVideoInfo* format, int index);
// A frame of format holding bytes (the frame's own layout, rows packed).
platform::ComPtr<IRovaVideoFrame> FrameOfBytes(IRovaVideoInfo* format, const std::vector<BYTE>& bytes);
// Constant bitrate 1 Mbit/s, High profile, level 3.0, quality 7 (fastest).
TeskAvcEncodeParam AvcSettings();
// The video units, one after another, into path.
void WriteStream(const std::vector<RecordingMultiplexer::Unit>& units, const std::filesystem::path& path);
// The units as an IVF file of fourCC and size at 30000/1001, the container
// the peers read VP9 and AV1 in.
void WriteIvf(const std::vector<RecordingMultiplexer::Unit>& units, const char* fourCC, int width, int height,
              const std::filesystem::path& path);
std::vector<BYTE> ReadBytes(const std::filesystem::path& path);
