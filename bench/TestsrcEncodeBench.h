#pragma once
// The run of a benchmark that encodes testsrc2 pictures through one of our
// video back ends beside its library called directly: both encode the same
// pictures, alternately, and the fastest run of each is reported with the
// pictures per second and whether the ratio of the times met its target.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTable.h"
#include "RovaTool.h"
#include "TestsrcNv12.h"
#include "platform/com/ComPtr.h"

namespace bench {

struct TestsrcEncode {
  int width;
  int height;
  int rate;      // pictures per second of the pattern
  int distinct;  // pictures made, repeated over an encode
  int pictures;  // pictures per encode
  int runs;
  double targetRatio;  // the most ours / peer may be
  const char* row;
  const char* peerName;
};

// ours encodes frames (of format) and peer the raw NV12 pictures; each
// returns its milliseconds, or -1 when it did not deliver every picture.
// Returns the program's exit code.
template <typename Ours, typename Peer>
int RunTestsrcEncode(const TestsrcEncode& setup, IRovaVideoInfo* format, Ours&& ours, Peer&& peer) {
  const auto pictures = TestsrcNv12Pictures(setup.width, setup.height, setup.rate, setup.distinct);
  if (pictures.size() != static_cast<std::size_t>(setup.distinct)) {
    std::fprintf(stderr, "could not make the test pictures with ffmpeg\n");
    return 1;
  }
  const auto frames = Nv12Frames(format, pictures);
  // Runs alternate, so a change of the machine's load touches both alike.
  double oursMs = -1;
  double peerMs = -1;
  for (int run = 0; run < setup.runs; ++run) {
    const double oursRun = ours(format, frames);
    const double peerRun = peer(pictures);
    if (oursRun < 0 || peerRun < 0) {
      oursMs = peerMs = -1;
      break;
    }
    oursMs = oursMs < 0 ? oursRun : std::min(oursMs, oursRun);
    peerMs = peerMs < 0 ? peerRun : std::min(peerMs, peerRun);
  }
  if (oursMs < 0 || peerMs < 0) {
    std::fprintf(stderr, "an encode did not deliver every picture\n");
    return 1;
  }
  const double oursFps = setup.pictures * 1000.0 / oursMs;
  const double peerFps = setup.pictures * 1000.0 / peerMs;
  Table table("ms", 40);
  char note[96];
  std::snprintf(note, sizeof note, "%.1f fps against %.1f fps, target ratio %.1f: %s", oursFps, peerFps,
                setup.targetRatio, oursMs / peerMs <= setup.targetRatio ? "met" : "MISSED");
  table.Row(setup.row, oursMs, peerMs, setup.peerName, note);
  return 0;
}

}  // namespace bench
