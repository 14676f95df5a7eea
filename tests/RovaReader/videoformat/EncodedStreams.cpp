/*
 * Runs the ffmpeg tool on files in a temporary folder, once to encode a short test pattern and
 * once to read a stream's headers back as text. The bytes from EncodeStream can go straight into
 * TraceFirstSequenceParameterSet, with the same format name for both. The folder lasts only for
 * the call, so results are returned in memory.
 */
#include "EncodedStreams.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

std::optional<Bytes> EncodeStream(const std::vector<std::string>& options, const std::string& format) {
  const TemporaryFolder folder;
  const std::string output = folder.File("stream." + format).string();
  std::vector<std::string> arguments = {"ffmpeg",    "-nostdin", "-hide_banner",
                                        "-loglevel", "error",    "-f",
                                        "lavfi",     "-i",       "testsrc2=size=320x240:rate=25",
                                        "-frames:v", "2"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"-f", format, output});
  if (RunProgram(arguments).exitCode != 0) return std::nullopt;
  std::ifstream file(output, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::map<std::string, int> TraceFirstSequenceParameterSet(const Bytes& stream, const std::string& format) {
  const TemporaryFolder folder;
  const std::string input = folder.File("stream." + format).string();
  {
    // The inner block closes the file, so all bytes are on disk before ffmpeg opens it.
    std::ofstream file(input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  }
  // No log level is set here, because trace_headers prints its lines as information, which "error"
  // would hide.
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-f", format, "-i", input, "-c",
                                           "copy", "-bsf:v", "trace_headers", "-f", "null", "-"});
  std::map<std::string, int> elements;
  if (result.exitCode != 0) return elements;
  // "[trace_headers @ 0x...] 33          chroma_format_idc          010 = 1"
  static const std::regex kElement(R"(\]\s+\d+\s+([a-z0-9_]+)(\[[0-9\]\[]*)?\s+[01]+ = (-?\d+))");
  std::istringstream lines(result.errors);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Sequence Parameter Set") != std::string::npos) {
      if (inside) break;
      inside = true;
      continue;
    }
    // Any other parameter set, such as the picture one, ends the part being read.
    if (inside && line.find("Parameter Set") != std::string::npos) break;
    std::smatch match;
    // Elements with an index are skipped, and emplace keeps the first value of a name that
    // repeats.
    if (inside && std::regex_search(line, match, kElement) && !match[2].matched)
      elements.emplace(match[1].str(), std::stoi(match[3].str()));
  }
  return elements;
}
