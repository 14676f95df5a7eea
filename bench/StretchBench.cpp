// Converts 1080p NV12 pictures to 1080p and to 720p BGRA through the scaler
// (letterbox mode, which paints the destination black first) and through
// libswscale called directly with the scaler's matrix and ranges, one thread
// each, on the same pictures, and reports both rates. The peers are
// libswscale's default path (bicubic, no extra flags) and libswscale with
// the exact flags the scaler keeps for its results. The peer's figure leaves
// out the ffmpeg program's start-up, which would flatter us.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "BenchTable.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr int kSourceWidth = 1920;
constexpr int kSourceHeight = 1080;
constexpr int kRounds = 9;
constexpr int kConversionsPerRound = 24;
constexpr int kDistinctPictures = 8;
constexpr int kDefaultFlags = SWS_BICUBIC;
constexpr int kExactFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;

using Clock = std::chrono::steady_clock;
using Picture = std::vector<std::uint8_t>;

// A moving diagonal ramp in luma and both chroma samples.
std::vector<Picture> SourcePictures() {
  std::vector<Picture> pictures;
  for (int p = 0; p < kDistinctPictures; ++p) {
    Picture nv12(std::size_t(kSourceWidth) * kSourceHeight * 3 / 2);
    for (int y = 0; y < kSourceHeight * 3 / 2; ++y)
      for (int x = 0; x < kSourceWidth; ++x)
        nv12[std::size_t(y) * kSourceWidth + std::size_t(x)] = std::uint8_t(x / 3 + 2 * y + 11 * p);
    pictures.push_back(std::move(nv12));
  }
  return pictures;
}

// Conversions per second of convert(source, destination).
template <typename Convert>
double Rate(std::vector<Picture>& sources, Picture& destination, Convert& convert) {
  const auto start = Clock::now();
  for (int k = 0; k < kConversionsPerRound; ++k)
    if (!convert(sources[std::size_t(k % kDistinctPictures)], destination)) return 0;
  const std::chrono::duration<double> seconds = Clock::now() - start;
  return kConversionsPerRound / seconds.count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds of ours and the peer's taken in turn, so that a change of the
// machine's load reaches both; the median round of each side counts.
template <typename Ours, typename Peer>
std::pair<double, double> Race(std::vector<Picture>& sources, Picture& destination, Ours ours, Peer peer) {
  std::vector<double> ourRates;
  std::vector<double> peerRates;
  for (int round = 0; round < kRounds; ++round) {
    ourRates.push_back(Rate(sources, destination, ours));
    peerRates.push_back(Rate(sources, destination, peer));
  }
  return {Median(ourRates), Median(peerRates)};
}

struct SwsFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Milliseconds per picture of ours and of libswscale with flags, converting
// to width x height BGRA.
std::pair<double, double> Measure(IRovaStretch* stretch, std::vector<Picture>& sources, int width, int height,
                                  int flags) {
  Picture destination(std::size_t(width) * height * 4);
  const UINT64 wide = RovaMakePair(16, 9);
  const auto ours = [&](Picture& source, Picture& to) {
    return SUCCEEDED(stretch->StretchRaw(VideoFourCC_NV12, source.data(), kSourceWidth, kSourceWidth, kSourceHeight,
                                         wide, 2, VideoFourCC_BGRA, to.data(), width, width * 4, height, wide, 2, 0));
  };
  std::unique_ptr<SwsContext, SwsFree> context(sws_getContext(
      kSourceWidth, kSourceHeight, AV_PIX_FMT_NV12, width, height, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr));
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  if (!context || sws_setColorspaceDetails(context.get(), bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16) < 0) return {0, 0};
  const auto peer = [&](Picture& source, Picture& to) {
    const std::uint8_t* planes[4] = {source.data(), source.data() + std::size_t(kSourceWidth) * kSourceHeight};
    const int pitches[4] = {kSourceWidth, kSourceWidth};
    std::uint8_t* out[4] = {to.data()};
    const int outPitches[4] = {width * 4};
    return sws_scale(context.get(), planes, pitches, 0, kSourceHeight, out, outPitches) == height;
  };
  const auto [ourRate, peerRate] = Race(sources, destination, ours, peer);
  return {ourRate > 0 ? 1000 / ourRate : 0, peerRate > 0 ? 1000 / peerRate : 0};
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<Picture> sources = SourcePictures();
  platform::ComPtr<IRovaStretch> stretch;
  if (FAILED(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr))) return 1;

  std::printf("1080p NV12 -> BGRA, bicubic, median of %d rounds of %d, one thread each\n", kRounds,
              kConversionsPerRound);
  struct Row {
    const char* what;
    int width;
    int height;
    int flags;
    const char* peer;
  };
  const Row rows[] = {
      {"to 1080p", 1920, 1080, kDefaultFlags, "libswscale sws_scale, default path"},
      {"to 720p", 1280, 720, kDefaultFlags, "libswscale sws_scale, default path"},
      {"to 720p, exact peer", 1280, 720, kExactFlags, "libswscale sws_scale with the scaler's exact flags"},
  };
  const bench::Table table("ms", 20);
  bool measured = true;
  for (const Row& row : rows) {
    const auto [ours, peer] = Measure(stretch.Get(), sources, row.width, row.height, row.flags);
    table.Row(row.what, ours, peer, row.peer);
    measured = measured && ours > 0 && peer > 0;
  }
  return measured ? 0 : 1;
}
