#pragma once
// The threads of this process by their kernel names (15 bytes at most).

#include <filesystem>
#include <fstream>
#include <string>

inline int ThreadsNamed(const std::string& kernelName) {
  int count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error)) {
    std::string name;
    std::getline(std::ifstream(task->path() / "comm"), name);
    if (name == kernelName) ++count;
  }
  return count;
}
