#pragma once
// How often a thread went to sleep: each wait it slept in is one voluntary
// context switch, which Linux counts for each thread.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <fstream>
#include <string>

inline long SleepsInStatus(const std::string& statusFile) {
  std::ifstream status(statusFile);
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  ADD_FAILURE() << "no count of context switches in " << statusFile;
  return -1;
}

inline long SleepsOfThisThread() { return SleepsInStatus("/proc/thread-self/status"); }

// A thread of this process, by its kernel id.
inline long SleepsOfThread(pid_t thread) {
  return SleepsInStatus("/proc/self/task/" + std::to_string(thread) + "/status");
}
