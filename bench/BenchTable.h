#pragma once
// What every benchmark shares besides its rounds (AlternatingRounds.h): its
// clock, a percentile of a series, and the note on a target in
// milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Milliseconds that work took.
template <typename Work>
double TimedMs(Work&& work) {
  const Clock::time_point start = Clock::now();
  work();
  return Milliseconds(Clock::now() - start);
}

inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

inline std::string TargetNote(double ours, double targetMs) {
  char text[64];
  std::snprintf(text, sizeof text, "target %.0f ms: %s", targetMs, ours < targetMs ? "met" : "MISSED");
  return text;
}

}  // namespace bench
