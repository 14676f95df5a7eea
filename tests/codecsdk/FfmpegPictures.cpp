/*
 * Builds ffmpeg command lines that generate or convert one raw picture, and returns the bytes of
 * the output file. The generators pass a lavfi source to MakeFrom, while the conversion first
 * writes its input picture to a file. Both end in Run, which starts the tool and reads the result
 * while the caller's temporary folder still exists.
 */
#include "FfmpegPictures.h"

#include <fstream>
#include <iterator>

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

const char kScaleFlags[] = "bicubic+accurate_rnd+full_chroma_int+full_chroma_inp";

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Puts the common options in front and the output path last, so the caller's list must end with
// the options meant for the output.
std::optional<Bytes> Run(std::vector<std::string> arguments, const std::string& output) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"});
  arguments.push_back(output);
  if (RunProgram(arguments).exitCode != 0) return std::nullopt;
  std::ifstream file(output, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The single-frame limit also ends the run, since the generated sources have no end of their own.
std::vector<std::string> OutputOptions(const FfmpegLayout& layout) {
  return {"-frames:v", "1", "-pix_fmt", layout.pixelFormat, "-c:v", layout.codec, "-f", "rawvideo", "-y"};
}

std::optional<Bytes> MakeFrom(const std::string& source, const FfmpegLayout& layout) {
  const TemporaryFolder folder;
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", source};
  for (const std::string& option : OutputOptions(layout)) arguments.push_back(option);
  return Run(arguments, folder.File("frame.raw").string());
}

}  // namespace

std::optional<Bytes> MakeTestPattern(const FfmpegLayout& layout, int width, int height) {
  return MakeFrom("testsrc2=size=" + Size(width, height) + ":rate=1", layout);
}

std::optional<Bytes> MakeFlatColour(const std::string& colour, const FfmpegLayout& layout, int width, int height) {
  return MakeFrom("color=c=" + colour + ":s=" + Size(width, height), layout);
}

std::optional<Bytes> ConvertWithFfmpeg(const Bytes& frame, const FfmpegLayout& from, int width, int height,
                                       const std::string& fromRange, const FfmpegLayout& to, int toWidth, int toHeight,
                                       const std::string& toRange) {
  const TemporaryFolder folder;
  const std::string input = folder.File("input.raw").string();
  {
    // Closed at the end of this scope, so the whole picture is on disk before ffmpeg reads it.
    std::ofstream file(input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
  }
  // Matrix and range are spelled out for both sides, so the result does not rest on what ffmpeg
  // would assume for untagged raw pictures.
  const std::string scale =
      "scale=" + std::to_string(toWidth) + ":" + std::to_string(toHeight) + ":flags=" + kScaleFlags +
      ":in_color_matrix=bt709:out_color_matrix=bt709:in_range=" + fromRange + ":out_range=" + toRange;
  // FFmpeg reads raw v210 through a demuxer of its own.
  std::vector<std::string> arguments = {"-f", from.codec};
  // What stands before -i describes the input: a rawvideo picture needs its pixel format and size
  // named, as the file has no header.
  if (from.codec == "rawvideo") arguments.insert(arguments.end(), {"-pix_fmt", from.pixelFormat});
  arguments.insert(arguments.end(), {"-s", Size(width, height), "-i", input, "-vf", scale});
  for (const std::string& option : OutputOptions(to)) arguments.push_back(option);
  return Run(arguments, folder.File("output.raw").string());
}
