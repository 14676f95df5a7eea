/*
 * Polls for the file that the recording program leaves behind and splits it at the separator into
 * command line and input. The file's existence is enough to start reading, because the program
 * writes under a ".part" name and renames it when finished.
 */
#include "RecordedRun.h"

#include <fstream>
#include <iterator>
#include <thread>

std::optional<RecordedRun> WaitForRecordedRun(const std::filesystem::path& file, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!std::filesystem::exists(file)) {
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string separator = "--input--\n";
  const size_t split = bytes.find(separator);
  if (split == std::string::npos) return std::nullopt;
  RecordedRun run;
  run.commandLine = bytes.substr(0, split);
  run.input = bytes.substr(split + separator.size());
  // Each argument ends in a zero byte, so "a\0b\0" gives "a" and "b" with no empty third one; an
  // unterminated tail is taken whole.
  for (size_t start = 0; start < run.commandLine.size();) {
    const size_t zero = run.commandLine.find('\0', start);
    run.arguments.push_back(run.commandLine.substr(start, zero - start));
    if (zero == std::string::npos) break;
    start = zero + 1;
  }
  return run;
}

std::string RecordingProgramPath() { return VYRA_TEST_RECORDING_PROGRAM; }
