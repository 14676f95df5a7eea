#pragma once
// What every benchmark shares: its clock, the fastest of several runs, a
// percentile of a series, and the table it prints. A row holds our figure,
// the peer's figure for the same work in the same process and run, their
// ratio (ours / peer: below 1 means ours took less) and what the peer was.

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

// The fastest of runs calls of body, each returning its milliseconds; a
// negative figure (a failed run) is returned at once.
template <typename Body>
double FastestMs(int runs, Body&& body) {
  double best = -1;
  for (int run = 0; run < runs; ++run) {
    const double ms = body();
    if (ms < 0) return ms;
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

inline double Ratio(double ours, double peer) { return peer > 0 ? ours / peer : 0.0; }

// Prints the heading at once and a line for each row.
class Table {
 public:
  explicit Table(std::string unit, int width = 34) : width_(width) {
    std::printf("%-*s %12s %12s %8s  %s\n", width_, "", ("ours " + unit).c_str(), ("peer " + unit).c_str(), "ratio",
                "peer");
  }

  // note follows the peer's name, e.g. whether a target was met.
  void Row(const std::string& what, double ours, double peer, const std::string& peerName,
           const std::string& note = {}) const {
    std::printf("%-*s %12.2f %12.2f %8.2f  %s%s%s\n", width_, what.c_str(), ours, peer, Ratio(ours, peer),
                peerName.c_str(), note.empty() ? "" : "; ", note.c_str());
  }

 private:
  int width_;
};

inline std::string TargetNote(double ours, double targetMs) {
  char text[64];
  std::snprintf(text, sizeof text, "target %.0f ms: %s", targetMs, ours < targetMs ? "met" : "MISSED");
  return text;
}

}  // namespace bench
