/*
 * Most functions here run ffmpeg or ffprobe through RunProgram and turn the captured output into
 * values a test can compare: text is parsed line by line or with sscanf, pictures and sound are
 * taken as raw bytes. HeardSoundOnset combines TrackPcm with StartSeconds and finds the kind of
 * onset that ToneAfterHalfSecond describes. No state is kept between calls.
 */
#include "support/FfmpegReference.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "support/RunProgram.h"

// Lowercase hex, two digits per byte, as framemd5 prints it, so the digest of a FramePicture
// result can be compared with an entry of FrameHashes. Empty when OpenSSL cannot compute the
// digest.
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
    // The hash is the last field of the line; the 2 steps over the comma and the space before it.
    hashes.push_back(line.substr(line.rfind(',') + 2));
  }
  return hashes;
}

Bytes FramePicture(const std::string& path, int n, const char* pixelFormat) {
  // The backslash keeps the comma inside eq() from ending the filter: n = 3 gives select=eq(n\,3),
  // which passes only the fourth picture.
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

Bytes TrackPcm(const std::string& path, int track, const char* sampleFormat, const char* decoder) {
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v", "error"};
  // Must stand before -i: there -c:a picks the decoder of the input, after it the encoder of the
  // output.
  if (decoder) arguments.insert(arguments.end(), {"-c:a", decoder});
  arguments.insert(arguments.end(), {"-i", path, "-map", "0:a:" + std::to_string(track), "-f", sampleFormat, "-"});
  const ProgramResult result = RunProgram(arguments);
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
  // Multiplying before dividing keeps the fractions of a second: 126000 at 1/90000 becomes 126000
  // * 27000000 / 90000 = 37800000 ticks, or 1.4 seconds.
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

namespace {

// ffprobe's start time of a stream in seconds; NaN when it has none.
double StartSeconds(const std::string& path, const char* stream) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                           "stream=start_time", "-of", "csv=p=0", path});
  char* end = nullptr;
  const double seconds = std::strtod(result.output.c_str(), &end);
  // strtod leaves end at the start of the text when it finds no number there.
  return end == result.output.c_str() ? std::numeric_limits<double>::quiet_NaN() : seconds;
}

}  // namespace

double HeardSoundOnset(const std::string& path) {
  const Bytes pcm = TrackPcm(path, 0);
  const ProgramResult rate = RunProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                         "stream=sample_rate,channels", "-of", "csv=p=0", path});
  int sampleRate = 0, channels = 0;
  if (std::sscanf(rate.output.c_str(), "%d,%d", &sampleRate, &channels) != 2 || sampleRate <= 0 || channels <= 0)
    return std::numeric_limits<double>::quiet_NaN();
  const size_t count = pcm.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    std::int16_t sample = 0;
    std::memcpy(&sample, pcm.data() + 2 * i, 2);
    // 3277 is a tenth of 32768, tested in both directions. i counts the samples of all channels,
    // so dividing by channels gives the position in time: in 48 kHz stereo, i = 48001 is position
    // 24000, half a second into the track. A stream without a start time makes the result NaN.
    if (std::abs(sample) > 3277)
      return StartSeconds(path, "a:0") + static_cast<double>(i / static_cast<size_t>(channels)) / sampleRate -
             StartSeconds(path, "v:0");
  }
  return std::numeric_limits<double>::quiet_NaN();
}

std::string ToneAfterHalfSecond(int hertz, const std::string& seconds) {
  // The escaped commas stay inside the expression instead of splitting the filter. For a whole
  // number of hertz the sine crosses zero at 0.5 s, so the tone starts without a jump; at 1000 Hz
  // it passes a tenth of full scale two samples later.
  return "aevalsrc=if(gte(t\\,0.5)\\,0.5*sin(2*PI*" + std::to_string(hertz) + "*t)\\,0):s=48000:d=" + seconds;
}
