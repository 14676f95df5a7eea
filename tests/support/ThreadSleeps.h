#pragma once
// How often the calling thread went to sleep: each wait it slept in is one
// voluntary context switch, which Linux counts for each thread.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline long SleepsOfThisThread() {
  std::ifstream status("/proc/thread-self/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  ADD_FAILURE() << "no count of context switches";
  return -1;
}
