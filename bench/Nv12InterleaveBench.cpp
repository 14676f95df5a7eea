// The NV12 copy of 1080p I420 pictures, as the import readers make each
// decoded picture into a frame of the player's read-ahead: the luma copied
// and the chroma interleaved, on one thread, beside libyuv's CopyPlane and
// MergeUVPlane for the same work on the same pictures, in alternating
// rounds. The pictures differ from one another and together outgrow the
// caches, as decoded pictures do. The frames are written in turn from a
// ring as deep as the read-ahead's queue, so that neither side finds in the
// caches what it wrote last, and once into a single frame, which stays in
// them. Figure: the processor milliseconds a picture.

#include <libyuv/planar_functions.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "platform/codecsdk/engine/UccFormats.h"
#include "platform/codecsdk/engine/UccNv12Interleave.h"

namespace {

namespace codecsdk = platform::codecsdk;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kChromaWidth = kWidth / 2;
constexpr int kChromaHeight = kHeight / 2;
constexpr int kDistinctPictures = 8;
constexpr int kQueuedFrames = 64;
constexpr int kPicturesPerRound = 64;
constexpr int kRounds = 15;

// An I420 picture's planes, or an NV12 frame's, in one allocation.
struct Planes {
  std::vector<std::uint8_t> bytes;
  codecsdk::SwsPicture picture;
};

Planes I420(int seed) {
  Planes planes{std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 3 / 2), {}};
  for (std::size_t i = 0; i < planes.bytes.size(); ++i)
    planes.bytes[i] = static_cast<std::uint8_t>(i * 37 + i / 251 + std::size_t(seed) * 11);
  std::uint8_t* luma = planes.bytes.data();
  std::uint8_t* u = luma + std::ptrdiff_t{kWidth} * kHeight;
  std::uint8_t* v = u + std::ptrdiff_t{kChromaWidth} * kChromaHeight;
  planes.picture = {{luma, u, v, nullptr}, {kWidth, kChromaWidth, kChromaWidth, 0}};
  return planes;
}

Planes Nv12() {
  Planes planes{std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 3 / 2, 0), {}};
  std::uint8_t* luma = planes.bytes.data();
  planes.picture = {{luma, luma + std::ptrdiff_t{kWidth} * kHeight, nullptr, nullptr}, {kWidth, kWidth, 0, 0}};
  return planes;
}

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

using Copy = std::function<void(const codecsdk::SwsPicture& planar, const codecsdk::SwsPicture& semiPlanar)>;

// kPicturesPerRound pictures copied into frames taken in turn from the
// first `frames` of the ring: processor milliseconds a picture.
double Round(const std::vector<Planes>& pictures, const std::vector<Planes>& ring, int frames, const Copy& copy) {
  const double start = CpuMs();
  for (int k = 0; k < kPicturesPerRound; ++k)
    copy(pictures[std::size_t(k % kDistinctPictures)].picture, ring[std::size_t(k % frames)].picture);
  return (CpuMs() - start) / kPicturesPerRound;
}

}  // namespace

int main() {
  std::vector<Planes> pictures;
  for (int p = 0; p < kDistinctPictures; ++p) pictures.push_back(I420(p));
  std::vector<Planes> ring;
  for (int f = 0; f < kQueuedFrames; ++f) ring.push_back(Nv12());

  const Copy ours = [](const codecsdk::SwsPicture& in, const codecsdk::SwsPicture& out) {
    codecsdk::InterleaveChroma(in, out, kWidth, kHeight);
  };
  const Copy peer = [](const codecsdk::SwsPicture& in, const codecsdk::SwsPicture& out) {
    libyuv::CopyPlane(in.data[0], in.linesize[0], out.data[0], out.linesize[0], kWidth, kHeight);
    libyuv::MergeUVPlane(in.data[1], in.linesize[1], in.data[2], in.linesize[2], out.data[1], out.linesize[1],
                         kChromaWidth, kChromaHeight);
  };

  struct Row {
    std::string what;
    bench::Rounds rounds;
  };
  std::vector<Row> rows;
  for (const int frames : {kQueuedFrames, 1}) {
    Round(pictures, ring, frames, ours);
    Round(pictures, ring, frames, peer);
    rows.push_back({frames == 1 ? "into one frame" : "into a ring of " + std::to_string(frames) + " frames",
                    bench::Alternate(
                        kRounds, [&] { return Round(pictures, ring, frames, ours); },
                        [&] { return Round(pictures, ring, frames, peer); })});
  }
  std::printf("1080p I420 to NV12 on one thread, %d pictures a round\n", kPicturesPerRound);
  const bench::RoundsTable table("CPU ms", kRounds);
  bool measured = true;
  for (const Row& row : rows) {
    measured = measured && !row.rounds.Failed();
    table.Row(row.what, row.rounds, "libyuv CopyPlane + MergeUVPlane");
  }
  return measured ? 0 : 1;
}
