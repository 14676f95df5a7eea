#pragma once
// What the recording program (RecordingProgram.cpp) wrote of its run: its
// argument vector as the system showed it, and its standard input.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RecordedRun {
  std::vector<std::string> arguments;
  // The command line's bytes as /proc/<pid>/cmdline held them.
  std::string commandLine;
  std::string input;
};

// The run recorded in file, waiting up to the time for it to appear.
std::optional<RecordedRun> WaitForRecordedRun(const std::filesystem::path& file,
                                              std::chrono::milliseconds wait = std::chrono::seconds(10));

// The recording program beside the test program.
std::string RecordingProgramPath();
