#pragma once
// The run of a benchmark that encodes testsrc2 pictures through one of our
// video back ends beside its library called directly: both encode the same
// pictures in alternating rounds, and each side's median time is reported
// with its spread, beside the median pictures per second and whether the
// median ratio of the times met its target.

#include <cstdio>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "TeskVideoEncoder.h"
#include "TestsrcNv12.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingMultiplexer.h"

namespace bench {

struct TestsrcEncode {
  int width;
  int height;
  int rate;      // pictures per second of the pattern
  int distinct;  // pictures made, repeated over an encode
  int pictures;  // pictures per encode
  int rounds;
  double targetRatio;  // the most ours / peer may be
  const char* row;
  const char* peerName;
};

// The pictures' format: NV12 of the setup's size and rate, 16:9, progressive.
inline platform::ComPtr<IRovaVideoInfo> TestsrcFormat(const TestsrcEncode& setup) {
  platform::ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  Require(format->SetFourCC(VideoFourCC_NV12), "SetFourCC");
  format->SetSize(RovaMakePair(setup.width, setup.height));
  format->SetFrameRate(RovaMakePair(setup.rate, 1));
  Require(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), "SetDisplayAspectRatio");
  format->SetFieldOrder(2);
  return format;
}

// Milliseconds for every picture of the setup through the back end that
// create(format, ITeskVideoEncoder**) makes, or -1 when it made none or did
// not deliver every picture.
template <typename Create>
double BackEndMs(const TestsrcEncode& setup, IRovaVideoInfo* format,
                 const std::vector<platform::ComPtr<IRovaVideoFrame>>& frames, Create&& create) {
  const INT64 ticks = 27000000 / setup.rate;
  const auto multiplexer = RecordingMultiplexer::Create();
  return TimedMs([&] {
           platform::ComPtr<ITeskVideoEncoder> encoder;
           if (FAILED(create(format, encoder.ReleaseAndGetAddressOf()))) return;
           Require(encoder->SetMultiplexer(multiplexer.Get()), "SetMultiplexer");
           Require(encoder->Open(), "Open");
           for (int i = 0; i < setup.pictures; ++i)
             Require(encoder->SetVideoFrame(i * ticks, frames[i % frames.size()].Get(), 0), "SetVideoFrame");
           Require(encoder->Flush(), "Flush");
           Require(encoder->Close(), "Close");
         }) *
         (multiplexer->Units().size() == static_cast<std::size_t>(setup.pictures) ? 1 : -1);
}

// create makes our back end as BackEndMs() takes it; peer encodes the raw
// NV12 pictures and returns its milliseconds, or -1 when it did not deliver
// every picture. Returns the program's exit code.
template <typename Create, typename Peer>
int RunTestsrcEncode(const TestsrcEncode& setup, Create&& create, Peer&& peer) {
  const auto pictures = TestsrcNv12Pictures(setup.width, setup.height, setup.rate, setup.distinct);
  if (pictures.size() != static_cast<std::size_t>(setup.distinct)) {
    std::fprintf(stderr, "could not make the test pictures with ffmpeg\n");
    return 1;
  }
  const auto format = TestsrcFormat(setup);
  const auto frames = Nv12Frames(format.Get(), pictures);
  const Rounds rounds = Alternate(
      setup.rounds, [&] { return BackEndMs(setup, format.Get(), frames, create); }, [&] { return peer(pictures); });
  if (rounds.Failed()) {
    std::fprintf(stderr, "an encode did not deliver every picture\n");
    return 1;
  }
  const Rounds rates = rounds.PerSecond(setup.pictures);
  const double ratio = rounds.Ratio().median;
  char note[96];
  std::snprintf(note, sizeof note, "%.1f fps against %.1f fps, target ratio %.1f: %s", rates.OurMedian(),
                SpreadOf(rates.peer).median, setup.targetRatio, ratio <= setup.targetRatio ? "met" : "MISSED");
  const RoundsTable table("ms", setup.rounds, 40);
  table.Row(setup.row, rounds, setup.peerName, note);
  return 0;
}

}  // namespace bench
