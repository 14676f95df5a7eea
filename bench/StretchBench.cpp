// Converts and scales 1080p NV12 pictures to 720p BGRA through the scaler
// (letterbox mode, which paints the destination black first) and through
// libswscale called directly with the scaler's flags, matrix and ranges, one
// thread each, on the same pictures, and reports both rates. The peer's
// figure leaves out the ffmpeg program's start-up, which would flatter us.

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
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRounds = 9;
constexpr int kConversionsPerRound = 24;
constexpr int kDistinctPictures = 8;
constexpr int kScaleFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;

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

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<Picture> sources = SourcePictures();
  Picture destination(std::size_t(kWidth) * kHeight * 4);

  platform::ComPtr<IRovaStretch> stretch;
  if (FAILED(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr))) return 1;
  const UINT64 wide = RovaMakePair(16, 9);
  const auto ours = [&](Picture& source, Picture& to) {
    return SUCCEEDED(stretch->StretchRaw(VideoFourCC_NV12, source.data(), kSourceWidth, kSourceWidth, kSourceHeight,
                                         wide, 2, VideoFourCC_BGRA, to.data(), kWidth, kWidth * 4, kHeight, wide, 2,
                                         0));
  };

  std::unique_ptr<SwsContext, SwsFree> context(sws_getContext(kSourceWidth, kSourceHeight, AV_PIX_FMT_NV12, kWidth,
                                                              kHeight, AV_PIX_FMT_BGRA, kScaleFlags, nullptr, nullptr,
                                                              nullptr));
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  if (!context || sws_setColorspaceDetails(context.get(), bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16) < 0) return 1;
  const auto peer = [&](Picture& source, Picture& to) {
    const std::uint8_t* planes[4] = {source.data(), source.data() + std::size_t(kSourceWidth) * kSourceHeight};
    const int pitches[4] = {kSourceWidth, kSourceWidth};
    std::uint8_t* out[4] = {to.data()};
    const int outPitches[4] = {kWidth * 4};
    return sws_scale(context.get(), planes, pitches, 0, kSourceHeight, out, outPitches) == kHeight;
  };

  const auto [ourRate, peerRate] = Race(sources, destination, ours, peer);
  std::printf("1080p NV12 -> 720p BGRA, bicubic, median of %d rounds of %d, one thread each\n", kRounds,
              kConversionsPerRound);
  const bench::Table table("ms", 20);
  table.Row("one picture", ourRate > 0 ? 1000 / ourRate : 0, peerRate > 0 ? 1000 / peerRate : 0,
            "libswscale sws_scale with the same flags");
  return ourRate > 0 && peerRate > 0 ? 0 : 1;
}
