#include "support/FfmpegReference.h"

#include <openssl/evp.h>

#include <cstdio>
#include <sstream>

#include "support/RunProgram.h"

std::string Md5(const Bytes& bytes) {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), sum, &length, EVP_md5(), nullptr) != 1) return {};
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", sum[i]);
    text += pair;
  }
  return text;
}

std::vector<std::string> FrameHashes(const std::string& path, const char* pixelFormat) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-pix_fmt",
                                           pixelFormat, "-f", "framemd5", "-"});
  std::vector<std::string> hashes;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    hashes.push_back(line.substr(line.rfind(',') + 2));
  }
  return hashes;
}

Bytes FramePicture(const std::string& path, int n, const char* pixelFormat) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
                                           "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                                           "rawvideo", "-pix_fmt", pixelFormat, "-"});
  if (result.exitCode != 0) return {};
  return Bytes(result.output.begin(), result.output.end());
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
