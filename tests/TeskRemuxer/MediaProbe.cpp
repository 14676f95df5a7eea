/*
 * Runs ffprobe and ffmpeg on a file and turns their text into values a test can compare. A failing
 * program is recorded as a test failure through EXPECT, and the helper still returns something, so
 * the caller goes on. Results meant as data come from standard output, while ffmpeg's log, which
 * holds the header trace and the level measurement, comes from the error stream.
 */
#include "MediaProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "support/RunProgram.h"

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Probe(const std::string& path, const std::string& streams, const std::string& entries) {
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", streams, "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

std::vector<std::string> VideoPacketHashes(const std::string& path) {
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-f", "framemd5", "-"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::vector<std::string> hashes;
  // Header lines of framemd5 start with # and the hash is the last comma-separated field. Lines
  // drops empty lines, so line[0] exists.
  for (const std::string& line : Lines(result.output))
    if (line[0] != '#') hashes.push_back(line.substr(line.rfind(',') + 1));
  return hashes;
}

int PacketCount(const std::string& path, const char* kind) {
  const ProgramResult result =
      RunProgram({"ffprobe", "-v", "quiet", "-count_packets", "-select_streams", std::string(kind) + ":0",
                  "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // stoi stops at the line end after the number, so "150\n" gives 150.
  return result.exitCode == 0 ? std::stoi(result.output) : -1;
}

// In one copy of the file's buffer: a byte at a time, a file of some hundred
// megabytes takes a minute in the sanitizer build.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Calling str on the moved stream hands its buffer over instead of copying it a second time.
  return std::move(bytes).str();
}

std::string FirstPacketHeaders(const std::string& path) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "trace", "-i", path, "-map", "0:v", "-c", "copy",
                                           "-bsf:v", "trace_headers", "-frames:v", "1", "-f", "null", "-"});
  EXPECT_EQ(result.exitCode, 0);
  return result.errors;
}

double RmsLevel(const std::string& path) {
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-v", "info", "-i", path, "-map", "0:a:0", "-af",
                  "astats=measure_overall=RMS_level:measure_perchannel=none", "-f", "null", "-"});
  const auto at = result.errors.find("RMS level dB: ");
  EXPECT_NE(at, std::string::npos) << result.errors;
  // The label is 14 characters long, so the number starts right behind it, and stod stops at the
  // end of the line.
  return at == std::string::npos ? 0 : std::stod(result.errors.substr(at + 14));
}

std::vector<double> RelativeTimes(std::vector<double> times) {
  // With B pictures the packets come in decoding order. Times 0.08, 0.16, 0.12 are sorted and
  // become 0, 0.04, 0.08.
  std::sort(times.begin(), times.end());
  const double first = times.empty() ? 0 : times.front();
  for (double& time : times) time -= first;
  return times;
}

void ExpectSameTimes(const std::vector<double>& written, const std::vector<double>& source) {
  // Stops here on unequal counts, which keeps the index below within both lists. The 1.5 ms
  // tolerance absorbs times rounded to whole milliseconds.
  ASSERT_EQ(written.size(), source.size());
  for (std::size_t i = 0; i < written.size(); ++i) ASSERT_NEAR(written[i], source[i], 0.0015) << i;
}
