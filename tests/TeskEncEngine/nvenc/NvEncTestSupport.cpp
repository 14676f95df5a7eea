/*
 * Switches the emulated NVENC device on and off for a test and reads written streams back through
 * ffprobe and ffmpeg. The device settings are shared by the whole program, so one
 * ScopedEmulatedNvenc should live at a time: an inner one would put the defaults back while an
 * outer one is still in use.
 */
#include "NvEncTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "qsv/QsvTestMedia.h"
#include "support/RunProgram.h"
#include "videoencoder/HardwareEncodeSettings.h"

ScopedEmulatedNvenc::ScopedEmulatedNvenc(const platform::hw::EmulatedNvencSettings& settings) {
  environment_.Set(platform::hw::kEmulatedGpuVariable, "1");
  platform::hw::SetEmulatedNvencSettings(settings);
}

ScopedEmulatedNvenc::~ScopedEmulatedNvenc() { platform::hw::SetEmulatedNvencSettings({}); }

constexpr INT kNvencDevice = 2;  // the records' EncodeDevice

TeskAvcEncodeParam NvAvcSettings() { return HardwareEncodeSettings<TeskAvcEncodeParam>(kNvencDevice); }
TeskHevcEncodeParam NvHevcSettings() { return HardwareEncodeSettings<TeskHevcEncodeParam>(kNvencDevice); }
TeskAv1EncodeParam NvAv1Settings() { return HardwareEncodeSettings<TeskAv1EncodeParam>(kNvencDevice); }

// A failed ASSERT returns only from this function, so the calling test goes on.
void EncodeFrames(ITeskVideoEncoder& encoder, IRovaVideoInfo* format, int count) {
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(encoder.SetVideoFrame(i * kFrameTicks, MovingPicture(format, i).Get(), 0), S_OK) << i;
  ASSERT_EQ(encoder.Flush(), S_OK);
}

std::string ProbeStream(const std::filesystem::path& stream, const std::string& entries) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=" + entries, "-of", "default=nw=1", stream.string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  return probe.output;
}

int DecodedFrames(const std::filesystem::path& stream) {
  const ProgramResult decoded =
      RunProgram({"ffmpeg", "-v", "error", "-xerror", "-i", stream.string(), "-f", "framemd5", "-"});
  // ffmpeg can report errors and still exit with 0, so text at the error level counts as a failure
  // too.
  if (decoded.exitCode != 0 || !decoded.errors.empty()) return -1;
  int frames = 0;
  std::istringstream lines(decoded.output);
  // framemd5 writes header lines that start with # and then one line per frame.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') ++frames;
  return frames;
}

std::string TraceHeaders(const std::filesystem::path& stream) {
  const ProgramResult trace = RunProgram(
      {"ffmpeg", "-v", "info", "-i", stream.string(), "-c:v", "copy", "-bsf:v", "trace_headers", "-f", "null", "-"});
  EXPECT_EQ(trace.exitCode, 0) << trace.errors;
  // ffmpeg logs to standard error, so the trace is found in errors; trace_headers writes at the
  // info level asked for above.
  return trace.errors;
}

// Matches do not overlap: "aa" is found twice in "aaaa". The text in what must not be empty, since
// the search moves on by its length.
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}
