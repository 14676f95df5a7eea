#pragma once
// Ours and the peer measured in alternating rounds, the side that goes first
// changing from round to round, so that a change of the machine's load
// touches both alike. Each side's figure is the median of its rounds, told
// with their spread (the fastest and the slowest round); their ratio is the
// median of each round's ratio.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Spread {
  double median = -1;
  double low = -1;
  double high = -1;
};

inline Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {median, values.front(), values.back()};
}

// One figure a round for each side, in the same unit.
struct Rounds {
  std::vector<double> ours;
  std::vector<double> peer;

  bool Failed() const { return ours.empty() || ours.size() != peer.size(); }

  // ours over the peer, round by round.
  Spread Ratio() const {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < peer.size(); ++i)
      if (peer[i] > 0) ratios.push_back(ours[i] / peer[i]);
    return SpreadOf(ratios);
  }

  // Rounds of milliseconds as amount per second.
  Rounds PerSecond(double amount) const {
    const auto rate = [amount](std::vector<double> ms) {
      for (double& value : ms) value = value > 0 ? amount * 1000 / value : 0;
      return ms;
    };
    return {rate(ours), rate(peer)};
  }
};

// rounds calls of ours() and of peer(), each giving its milliseconds or a
// negative figure when it failed; the first failure ends the series, which
// then reports Failed().
template <typename Ours, typename Peer>
Rounds Alternate(int rounds, Ours&& ours, Peer&& peer) {
  Rounds result;
  for (int round = 0; round < rounds; ++round) {
    const bool oursFirst = round % 2 == 0;
    const double first = oursFirst ? ours() : peer();
    const double second = first < 0 ? -1 : oursFirst ? peer() : ours();
    if (first < 0 || second < 0) return {};
    result.ours.push_back(oursFirst ? first : second);
    result.peer.push_back(oursFirst ? second : first);
  }
  return result;
}

// Ours beside each of two peers, from the same rounds of ours.
struct TwoPeerRounds {
  Rounds first;
  Rounds second;

  bool Failed() const { return first.Failed() || second.Failed(); }
};

// rounds calls of ours(), first() and second(), as Alternate() makes them,
// the order of the three turning by one place from round to round.
template <typename Ours, typename First, typename Second>
TwoPeerRounds Alternate(int rounds, Ours&& ours, First&& first, Second&& second) {
  TwoPeerRounds result;
  for (int round = 0; round < rounds; ++round) {
    double figures[3] = {};
    for (int turn = 0; turn < 3; ++turn) {
      const int side = (round + turn) % 3;
      figures[side] = side == 0 ? ours() : side == 1 ? first() : second();
      if (figures[side] < 0) return {};
    }
    result.first.ours.push_back(figures[0]);
    result.first.peer.push_back(figures[1]);
    result.second.ours.push_back(figures[0]);
    result.second.peer.push_back(figures[2]);
  }
  return result;
}

// Prints the heading at once and a line for each row: each side's median
// and, in brackets, its fastest and slowest round.
class RoundsTable {
 public:
  RoundsTable(const std::string& unit, int rounds, int width = 34) : width_(width) {
    std::printf("%-*s %-26s %-26s %-18s  %s\n", width_, ("median [min-max] of " + std::to_string(rounds)).c_str(),
                ("ours " + unit).c_str(), ("peer " + unit).c_str(), "ratio", "peer");
  }

  // note follows the peer's name, e.g. whether a target was met.
  void Row(const std::string& what, const Rounds& rounds, const std::string& peerName,
           const std::string& note = {}) const {
    std::printf("%-*s %-26s %-26s %-18s  %s%s%s\n", width_, what.c_str(), Cell(SpreadOf(rounds.ours)).c_str(),
                Cell(SpreadOf(rounds.peer)).c_str(), Cell(rounds.Ratio()).c_str(), peerName.c_str(),
                note.empty() ? "" : "; ", note.c_str());
  }

 private:
  static std::string Cell(const Spread& spread) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", spread.median, spread.low, spread.high);
    return text;
  }

  int width_;
};

}  // namespace bench
