/*
 * Runs ffmpeg and ffprobe as child programs and turns what they print into values that decoder
 * tests compare with: picture hashes, key flags, PCM bytes, a start time and a timecode. Only
 * MakeWithFfmpeg looks at the exit code. The others parse the output as it comes, so a run that
 * prints nothing gives an empty result, or -1 for the start time.
 */
#include "FfmpegReference.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <cstdio>
#include <sstream>

#include "support/RunProgram.h"

// Each byte becomes two lower-case hex digits, the form framemd5 prints. Every snprintf also
// writes a terminator, which the next one overwrites, hence 33 characters for 16 bytes.
std::string Md5(const Bytes& bytes) {
  std::uint8_t sum[16];
  av_md5_sum(sum, bytes.data(), static_cast<int>(bytes.size()));
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", sum[i]);
  return text;
}

std::vector<std::string> FrameHashes(const std::string& path, const char* pixelFormat) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-pix_fmt",
                                           pixelFormat, "-f", "framemd5", "-"});
  std::vector<std::string> hashes;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last column and follows a comma and a space, so the text starts two
    // characters after the last comma.
    hashes.push_back(line.substr(line.rfind(',') + 2));
  }
  return hashes;
}

std::vector<bool> KeyPictures(const std::string& path) {
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=key_frame", "-of", "csv=p=0", path});
  std::vector<bool> keys;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) keys.push_back(line[0] == '1');
  }
  return keys;
}

Bytes TrackPcm(const std::string& path, int track, const char* sampleFormat) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map",
                                           "0:a:" + std::to_string(track), "-f", sampleFormat, "-"});
  return Bytes(result.output.begin(), result.output.end());
}

std::int64_t StreamStartTicks(const std::string& path, const std::string& stream) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                           "stream=start_pts,time_base", "-of", "csv=p=0", path});
  std::int64_t pts = 0;
  long long numerator = 0;
  long long denominator = 1;
  // "time_base,start_pts": "1/90000,126000".
  if (std::sscanf(result.output.c_str(), "%lld/%lld,%ld", &numerator, &denominator, &pts) != 3) return -1;
  // Multiplying before dividing keeps the integer result exact: 126000 * 27000000 * 1 / 90000 =
  // 37800000 ticks, or 1.4 s. A start_pts printed as N/A has already failed the three-value match
  // above.
  return pts * 27000000 * numerator / denominator;
}

std::string TimecodeTag(const std::string& path) {
  const ProgramResult result =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "format_tags=timecode", "-of", "csv=p=0", path});
  std::string tag = result.output;
  while (!tag.empty() && (tag.back() == '\n' || tag.back() == '\r')) tag.pop_back();
  return tag;
}

bool MakeWithFfmpeg(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram(all).exitCode == 0;
}
