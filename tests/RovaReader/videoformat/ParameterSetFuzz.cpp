// Feeds the H.264 and HEVC parameter-set parsers a bounded number of
// mutated byte streams made from valid ones, under the sanitizers: any
// crash, read past a buffer or undefined behaviour fails the run. The valid
// streams are x264 and x265 output and the hand-built sets that use the
// rarer parts of the syntax. The same seed gives the same run.
//
//   ParameterSetFuzz [iterations [seed]]

#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "EncodedStreams.h"
#include "HandBuiltParameterSets.h"
#include "RovaReader/videoformat/ParameterSets.h"
#include "RovaReader/videoformat/SequenceParameterSet.h"
#include "common/media/NalUnits.h"
#include "platform/com/ComPtr.h"

namespace {

// Bytes that steer a mutation towards the splitter's and parsers' own paths.
const Bytes kTokens[] = {
    {0, 0, 1}, {0, 0, 0, 1}, {0, 0, 3}, {0, 0, 3, 1}, {0, 0, 2}, {0x67}, {0x42, 0x01}, {0xFF, 0xFF}, {0}, {3},
};

Bytes Mutate(Bytes bytes, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
    switch (random() % 6) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ (1u << (random() % 8)));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = static_cast<std::uint8_t>(random());
        break;
      case 2: {
        const Bytes& token = kTokens[random() % std::size(kTokens)];
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), token.begin(), token.end());
        break;
      }
      case 3:
        bytes.resize(at);
        break;
      case 4:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        if (!bytes.empty()) bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 0);
        break;
    }
  }
  return bytes;
}

// The stream's parameter sets only, to keep each iteration small.
Bytes ParameterSetsOf(const Bytes& stream) {
  Bytes kept;
  NalUnitSpan unit;
  for (std::size_t offset = 0; FindNextNalUnit(stream, offset, unit); offset = unit.next) {
    if (unit.length == 0 || unit.length > 256) continue;
    kept.insert(kept.end(), {0, 0, 1});
    kept.insert(kept.end(), stream.begin() + static_cast<std::ptrdiff_t>(unit.start),
                stream.begin() + static_cast<std::ptrdiff_t>(unit.start + unit.length));
  }
  return kept;
}

// Every unit of the buffer, as each parser sees it; the results are folded
// into a count so that nothing is optimised away.
int ParseUnits(const Bytes& bytes) {
  int complete = 0;
  NalUnitSpan unit;
  for (std::size_t offset = 0; FindNextNalUnit(bytes, offset, unit); offset = unit.next) {
    const Bytes payload = UnescapeNalUnit(std::span(bytes).subspan(unit.start, unit.length));
    complete += ParseH264SequenceParameterSet(payload).complete;
    complete += ParseHevcSequenceParameterSet(payload).complete;
  }
  return complete;
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261217;

  std::vector<Bytes> seeds = {InStream(H264HighFourFourFour()), InStream(HevcWithEverySkippedPart())};
  const auto h264 = EncodeStream(
      {"-vf", "setsar=5/4", "-pix_fmt", "yuv420p10le", "-c:v", "libx264", "-color_range", "pc", "-colorspace", "bt709"},
      "h264");
  const auto hevc = EncodeStream(
      {"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-color_primaries", "bt2020", "-x265-params", "log-level=error"},
      "hevc");
  if (!h264 || !hevc) {
    std::fprintf(stderr, "ffmpeg could not make the seed streams\n");
    return 1;
  }
  seeds.push_back(ParameterSetsOf(*h264));
  seeds.push_back(ParameterSetsOf(*hevc));

  platform::ComPtr<IRovaVideoInfo> info;
  if (FAILED(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr))) return 1;
  info->SetSize(RovaMakePair(1920, 1080));

  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  long complete = 0;
  for (long i = 0; i < iterations; ++i) {
    Bytes bytes = Mutate(seeds[random() % seeds.size()], random);
    if (random() % 8 == 0) {
      const Bytes& other = seeds[random() % seeds.size()];
      bytes.insert(bytes.end(), other.begin(), other.end());
    }
    const INT length = static_cast<INT>(bytes.size());
    if (ParseH264ParameterSets(nullptr, bytes.data(), length, info.Get()) != S_OK ||
        ParseHevcParameterSets(nullptr, bytes.data(), length, info.Get()) != S_OK) {
      std::fprintf(stderr, "a parser failed on iteration %ld\n", i);
      return 1;
    }
    complete += ParseUnits(bytes);
  }
  std::printf("seed %lu: %ld mutated streams, %ld whole sequence parameter sets\n", seed, iterations, complete);
  return 0;
}
