// Converts 1080p NV12 pictures to 1080p and to 720p BGRA through the scaler
// (letterbox mode, which paints the destination black first) and through
// libswscale called directly with the scaler's matrix and ranges, one thread
// each, on the same pictures. The two take turns over 9 rounds of 24
// conversions, the side that goes first changing each round; each side's
// median milliseconds per picture is printed with its spread, beside the
// median ratio. The peers are libswscale's default path (bicubic, no extra
// flags) and libswscale with the exact flags the scaler keeps for its
// results. The peer's figure leaves out the ffmpeg program's start-up, which
// would flatter us.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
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

// Milliseconds per picture of a round of convert(source, destination), or
// -1 when a conversion failed.
template <typename Convert>
double RoundMs(std::vector<Picture>& sources, Picture& destination, Convert& convert) {
  bool converted = true;
  const double ms = bench::TimedMs([&] {
    for (int k = 0; k < kConversionsPerRound && converted; ++k)
      converted = convert(sources[std::size_t(k % kDistinctPictures)], destination);
  });
  return converted ? ms / kConversionsPerRound : -1;
}

struct SwsFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Ours and libswscale with flags converting to width x height BGRA, in
// alternating rounds; empty when a conversion failed.
bench::Rounds Measure(IRovaStretch* stretch, std::vector<Picture>& sources, int width, int height, int flags) {
  Picture destination(std::size_t(width) * height * 4);
  const UINT64 wide = RovaMakePair(16, 9);
  const auto ours = [&](Picture& source, Picture& to) {
    return SUCCEEDED(stretch->StretchRaw(VideoFourCC_NV12, source.data(), kSourceWidth, kSourceWidth, kSourceHeight,
                                         wide, 2, VideoFourCC_BGRA, to.data(), width, width * 4, height, wide, 2, 0));
  };
  std::unique_ptr<SwsContext, SwsFree> context(sws_getContext(
      kSourceWidth, kSourceHeight, AV_PIX_FMT_NV12, width, height, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr));
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  if (!context || sws_setColorspaceDetails(context.get(), bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16) < 0) return {};
  const auto peer = [&](Picture& source, Picture& to) {
    const std::uint8_t* planes[4] = {source.data(), source.data() + std::size_t(kSourceWidth) * kSourceHeight};
    const int pitches[4] = {kSourceWidth, kSourceWidth};
    std::uint8_t* out[4] = {to.data()};
    const int outPitches[4] = {width * 4};
    return sws_scale(context.get(), planes, pitches, 0, kSourceHeight, out, outPitches) == height;
  };
  return bench::Alternate(
      kRounds, [&] { return RoundMs(sources, destination, ours); },
      [&] { return RoundMs(sources, destination, peer); });
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  std::vector<Picture> sources = SourcePictures();
  platform::ComPtr<IRovaStretch> stretch;
  if (FAILED(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr))) return 1;

  std::printf("1080p NV12 -> BGRA, bicubic, rounds of %d, one thread each\n", kConversionsPerRound);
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
  const bench::RoundsTable table("ms", kRounds, 20);
  bool measured = true;
  for (const Row& row : rows) {
    const bench::Rounds rounds = Measure(stretch.Get(), sources, row.width, row.height, row.flags);
    if (rounds.Failed()) {
      std::fprintf(stderr, "%s: a conversion failed\n", row.what);
      measured = false;
      continue;
    }
    table.Row(row.what, rounds, row.peer);
  }
  return measured ? 0 : 1;
}
