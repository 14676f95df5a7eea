/*
 * Runs the ffmpeg program to produce raw pictures and measures how close two pictures are. Both
 * picture functions build only their input arguments; Run adds the common ones, starts the tool
 * and reads its output file back into memory. That happens while the caller's temporary folder is
 * still in scope, so the returned bytes do not depend on it.
 */
#include "FfmpegReference.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::optional<Bytes> Run(std::vector<std::string> arguments, const std::string& outputFormat,
                         const std::string& output) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"});
  // ffmpeg applies options to the next file named, so these must follow the input arguments and
  // stand right before the output path.
  arguments.insert(arguments.end(), {"-frames:v", "1", "-pix_fmt", outputFormat, "-f", "rawvideo", "-y", output});
  if (RunProgram(arguments).exitCode != 0) return std::nullopt;
  std::ifstream file(output, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<Bytes> FfmpegPattern(const std::string& pixelFormat, int width, int height) {
  const TemporaryFolder folder;
  return Run({"-f", "lavfi", "-i", "testsrc2=rate=1:size=" + Size(width, height)}, pixelFormat,
             folder.File("pattern.raw").string());
}

std::optional<Bytes> FfmpegFiltered(const Bytes& frame, const std::string& pixelFormat, int width, int height,
                                    const std::string& filters, const std::string& outputFormat) {
  const TemporaryFolder folder;
  const std::string input = folder.File("input.raw").string();
  {
    // The inner scope closes the stream, and so flushes it, before ffmpeg opens the file.
    std::ofstream file(input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
  }
  return Run({"-f", "rawvideo", "-pix_fmt", pixelFormat, "-s", Size(width, height), "-i", input, "-vf", filters},
             outputFormat, folder.File("output.raw").string());
}

double Psnr(const Bytes& a, const Bytes& b, bool (*keep)(std::size_t)) {
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (keep && !keep(i)) continue;
    const double difference = double(a[i]) - double(b[i]);
    sum += difference * difference;
    ++count;
  }
  // Equal pictures would divide by zero below, and so would a count of 0, which also leaves the
  // sum at 0. For scale, a difference of 1 in each byte gives about 48.1 dB.
  if (sum == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}
