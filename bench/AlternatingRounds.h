#pragma once
// Ours and the peer measured in alternating rounds, the side that goes first
// changing from round to round, so that a change of the machine's load
// touches both alike. Each side's figure is the median of its rounds, told
// with their spread (the fastest and the slowest round); their ratio is the
// median of each round's ratio.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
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

// The median and, in brackets, the fastest and slowest round: how a figure
// without a peer is told too.
inline std::string SpreadText(const Spread& spread) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", spread.median, spread.low, spread.high);
  return text;
}

// One figure a round for each side, in the same unit.
struct Rounds {
  std::vector<double> ours;
  std::vector<double> peer;

  bool Failed() const { return ours.empty() || ours.size() != peer.size(); }

  // Our median round, which a target is judged on.
  double OurMedian() const { return SpreadOf(ours).median; }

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

// Ours beside each of several peers, from the same rounds of ours: the
// calls made as Alternate() makes them, the order of the sides turning by
// one place from round to round. Any failure leaves every series empty.
template <typename Ours, typename... Peers>
std::array<Rounds, sizeof...(Peers)> Alternate(int rounds, Ours&& ours, Peers&&... peers) {
  const std::array<std::function<double()>, sizeof...(Peers) + 1> sides = {std::ref(ours), std::ref(peers)...};
  std::array<Rounds, sizeof...(Peers)> result;
  for (int round = 0; round < rounds; ++round) {
    std::array<double, sides.size()> figures{};
    for (std::size_t turn = 0; turn < sides.size(); ++turn) {
      const std::size_t side = (static_cast<std::size_t>(round) + turn) % sides.size();
      figures[side] = sides[side]();
      if (figures[side] < 0) return {};
    }
    for (std::size_t peer = 0; peer < result.size(); ++peer) {
      result[peer].ours.push_back(figures[0]);
      result[peer].peer.push_back(figures[peer + 1]);
    }
  }
  return result;
}

template <std::size_t Peers>
bool AnyFailed(const std::array<Rounds, Peers>& rounds) {
  return std::any_of(rounds.begin(), rounds.end(), [](const Rounds& peer) { return peer.Failed(); });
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
    std::printf("%-*s %-26s %-26s %-18s  %s%s%s\n", width_, what.c_str(), SpreadText(SpreadOf(rounds.ours)).c_str(),
                SpreadText(SpreadOf(rounds.peer)).c_str(), SpreadText(rounds.Ratio()).c_str(), peerName.c_str(),
                note.empty() ? "" : "; ", note.c_str());
  }

 private:
  int width_;
};

}  // namespace bench
