/*
 * Reads back what a multiplexer wrote, by asking it for a result's path and running ffmpeg's
 * framemd5 output over the video.
 */
#include "MultiplexerResults.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/text/Path.h"
#include "support/RunProgram.h"

std::string ResultPath(ITeskMultiplexer* multiplexer, INT index) {
  const wchar_t* path = nullptr;
  EXPECT_EQ(multiplexer->GetResultOutputFilePath(index, &path), S_OK);
  return platform::PathFromWide(path ? path : L"").string();
}

std::vector<std::string> PictureSums(const std::string& path, bool copy, const char* format) {
  std::vector<std::string> arguments{"ffmpeg", "-v", "error"};
  // ffmpeg applies an option to the next file named, so the input format has to stand before -i.
  if (format) arguments.insert(arguments.end(), {"-f", format});
  arguments.insert(arguments.end(), {"-i", path, "-map", "0:v"});
  if (copy) arguments.insert(arguments.end(), {"-c", "copy"});
  arguments.insert(arguments.end(), {"-f", "framemd5", "-"});
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::vector<std::string> sums;
  std::istringstream lines(result.output);
  // Header lines start with # and are dropped; the checksum is the last comma-separated field,
  // kept with any blank before it.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 1));
  return sums;
}
