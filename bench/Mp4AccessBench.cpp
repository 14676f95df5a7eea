// Reads a generated 60 s 1080p H.264 MP4 (GOP 60, 3 B-frames) through
// CreateRovaFileReader: 200 frame indexes picked at random with a fixed
// seed, through the low-level MP4 reader and through the import-API reader
// the timeline player opens MP4 files with, then steps of 47 frames forward
// through the import-API reader, then every picture in order as NV12.
// Beside each, a plain libavformat/libavcodec loop with the decoders'
// thread count does the same work (random and steps: seek to the key
// picture before the index and decode to it; in order: decode and convert
// each picture to NV12). Every picture's checksum is compared. For each
// row ours and the loop take turns over three rounds, the side that starts
// changing each round; each side's median milliseconds per frame are
// printed with the spread of its rounds, and the ratio is the median of the
// per-round ratios.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "LibavStreamDecoder.h"
#include "RovaReader.h"
#include "RovaTool.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/engine/VideoDecoderStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

// The checksums take their row lengths and row counts from these two, while MakeFile spells the
// size out as 1920x1080; the two must agree.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSeconds = 60;
constexpr int kRate = 30;
// 60 s at 30 frames per second make 1800 frames. PlainDecoder::Open refuses a file with any other
// number of video packets.
constexpr int kFrames = kSeconds * kRate;
constexpr int kRandomReads = 200;
// Prime to the group of 60, under the 90 frames of three seconds.
constexpr int kForwardStep = 47;
// A fixed seed gives the same indexes in each run of the program, so results of different runs can
// be compared.
constexpr unsigned kSeed = 20261217;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;
using Checksums = std::vector<std::uint64_t>;

// One timed pass: a checksum per picture in reading order, and the total time. A pass that breaks
// off returns the sums it has so far with seconds still 0, so the number of sums tells whether it
// was complete.
struct Run {
  double seconds = 0;
  Checksums sums;
};

// A word-at-a-time mix, so that checking a picture costs little beside
// decoding it.
std::uint64_t Mix(std::uint64_t hash, const std::uint8_t* bytes, std::size_t count) {
  // A row of 1920 or 960 bytes is exactly 240 or 120 words, so the byte loop below only runs for
  // widths that aren't a multiple of 8.
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word = 0;
    // memcpy reads the word without requiring the address to be aligned to 8 bytes.
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    // Multiplication carries changes only towards the high bits; the shift brings them back down
    // so they affect the low bits of the next step.
    hash ^= hash >> 29;
  }
  for (; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// The checksum of planes of rows bytes wide, without their padding.
struct Plane {
  const std::uint8_t* data;
  // Distance in bytes from one row to the next, which may exceed rowBytes: with a stride of 2048
  // and 1920 row bytes, 128 padding bytes per row are left out of the checksum.
  int stride;
  int rowBytes;
  int rows;
};

// The hash runs on from plane to plane, so it depends on their order. Both sides must pass the
// same planes in the same order and with the same dimensions for their sums to match.
std::uint64_t Checksum(std::initializer_list<Plane> planes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const Plane& plane : planes) {
    for (int row = 0; row < plane.rows; ++row)
      hash = Mix(hash, plane.data + std::ptrdiff_t{row} * plane.stride, static_cast<std::size_t>(plane.rowBytes));
  }
  return hash;
}

bool MakeFile(const std::string& path) {
  // testsrc2 draws changing pictures, so reading the wrong frame shows up as a different checksum.
  const std::string source =
      "testsrc2=size=1920x1080:rate=" + std::to_string(kRate) + ":duration=" + std::to_string(kSeconds);
  return bench::RunFfmpeg({"-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-bf",
                           "3", "-pix_fmt", "yuv420p", path});
}

std::uint64_t FrameChecksum(IRovaVideoFrame* frame, bool nv12) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* planes[3] = {};
  INT strides[3] = {};
  const int count = nv12 ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    bench::Require(memory->GetPlanePointer(i, &planes[i]), "GetPlanePointer");
    bench::Require(memory->GetPlaneLayout(i, nullptr, &strides[i], nullptr), "GetPlaneLayout");
  }
  if (nv12) return Checksum({{planes[0], strides[0], kWidth, kHeight}, {planes[1], strides[1], kWidth, kHeight / 2}});
  return Checksum({{planes[0], strides[0], kWidth, kHeight},
                   {planes[1], strides[1], kWidth / 2, kHeight / 2},
                   {planes[2], strides[2], kWidth / 2, kHeight / 2}});
}

// openFlags: RovaOpen_LowLevelFirst for the low-level reader, 0 for the
// import-API one.
platform::ComPtr<IRovaFileReader> OpenOurs(const std::string& path, UINT openFlags,
                                           platform::ComPtr<IRovaVideoFrame>& frame) {
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) return nullptr;
  const std::wstring wide = platform::Utf8ToWide(path);
  if (FAILED(reader->Open(wide.c_str(), openFlags, nullptr, nullptr))) return nullptr;
  platform::ComPtr<IRovaVideoInfo> info;
  bench::Require(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), "GetVideoInfo");
  CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr);
  return reader;
}

// Serves both the random indexes and the forward steps, and with openFlags both readers.
Run OursRandom(const std::string& path, UINT openFlags, const std::vector<int>& indexes) {
  Run run;
  platform::ComPtr<IRovaVideoFrame> frame;
  const auto reader = OpenOurs(path, openFlags, frame);
  if (!reader) return run;
  // Timing starts after the reader is open, as in the plain peer, so opening and indexing count
  // for neither side. The checksums fall inside the time on both.
  const auto start = Clock::now();
  for (const int index : indexes) {
    if (FAILED(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0))) return run;
    run.sums.push_back(FrameChecksum(frame.Get(), false));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

// Reads by index like the random test, but in ascending order, so each request is for the picture
// right after the last one.
Run OursSequential(const std::string& path) {
  Run run;
  platform::ComPtr<IRovaVideoFrame> frame;
  const auto reader = OpenOurs(path, RovaOpen_LowLevelFirst, frame);
  if (!reader) return run;
  const auto start = Clock::now();
  for (int index = 0; index < kFrames; ++index) {
    if (FAILED(reader->GetVideoBuffer(index, VideoFourCC_NV12, frame.Get(), 0))) return run;
    run.sums.push_back(FrameChecksum(frame.Get(), true));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

// The plain peer: the stream decoder and the presentation times indexed at
// open.
class PlainDecoder : public bench::LibavStreamDecoder {
 public:
  bool Open(const std::string& path) { return LibavStreamDecoder::Open(path) && IndexPresentationTimes(); }

  // Seeks to the key picture before the index and decodes to it.
  const AVFrame* Picture(int index) {
    // Turns a frame index into its timestamp. The index must lie in 0 to kFrames - 1, which Open
    // has ensured times_ covers.
    const std::int64_t target = times_[static_cast<std::size_t>(index)];
    if (av_seek_frame(format_.get(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return nullptr;
    // Drops pictures and references left from the old position. It also takes the decoder out of
    // its end-of-stream state, which a read near the end of the file may have caused and in which
    // it would accept no more packets.
    avcodec_flush_buffers(context_.get());
    // The cost grows with the distance from the key picture: where one stands at 120, index 130
    // takes 11 pictures, 120 to 130, of which only the last is returned.
    for (const AVFrame* frame = Next(); frame; frame = Next()) {
      if (frame->best_effort_timestamp == target) return frame;
    }
    return nullptr;
  }

 private:
  bool IndexPresentationTimes() {
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
      if (packet_->stream_index == stream_) times_.push_back(packet_->pts);
      av_packet_unref(packet_.get());
    }
    // Packets arrive in decoding order, where B-frames come after a later picture they refer to,
    // so their times go up and down. Sorted, entry i is the time of the i-th picture shown.
    std::sort(times_.begin(), times_.end());
    // Takes the demuxer back to the start, so a caller can go straight on with Next and get the
    // first picture.
    return av_seek_frame(format_.get(), stream_, times_.front(), AVSEEK_FLAG_BACKWARD) >= 0 &&
           times_.size() == static_cast<std::size_t>(kFrames);
  }

  // Presentation times in the stream's time base, ascending, one for each video packet.
  std::vector<std::int64_t> times_;
};

// Picture seeks anew for every index, also for the forward steps, where reading on might have
// reached the target without a seek.
Run PlainRandom(const std::string& path, const std::vector<int>& indexes) {
  Run run;
  PlainDecoder decoder;
  if (!decoder.Open(path)) return run;
  const auto start = Clock::now();
  for (const int index : indexes) {
    const AVFrame* frame = decoder.Picture(index);
    if (!frame) return run;
    // Same planes, order and sizes as the I420 case of FrameChecksum, which is what makes the two
    // sums comparable.
    run.sums.push_back(Checksum({{frame->data[0], frame->linesize[0], kWidth, kHeight},
                                 {frame->data[1], frame->linesize[1], kWidth / 2, kHeight / 2},
                                 {frame->data[2], frame->linesize[2], kWidth / 2, kHeight / 2}}));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

Run PlainSequential(const std::string& path) {
  Run run;
  PlainDecoder decoder;
  if (!decoder.Open(path)) return run;
  // Source and target have the same size and the same chroma subsampling, so the conversion only
  // rearranges the samples and its result can match the reader's NV12 byte for byte.
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_NV12, SWS_POINT,
                                      nullptr, nullptr, nullptr);
  // 1920 x 1080 x 3 / 2 = 3,110,400 bytes: the luma plane, then interleaved chroma from byte
  // 2,073,600 on, both without row padding.
  std::vector<std::uint8_t> nv12(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  std::uint8_t* planes[4] = {nv12.data(), nv12.data() + std::ptrdiff_t{kWidth} * kHeight, nullptr, nullptr};
  const int strides[4] = {kWidth, kWidth, 0, 0};
  const auto start = Clock::now();
  // Runs until the decoder is drained, not for a fixed count; Report checks the number of pictures
  // afterwards.
  for (const AVFrame* frame = decoder.Next(); frame; frame = decoder.Next()) {
    sws_scale(scaler, frame->data, frame->linesize, 0, kHeight, planes, strides);
    run.sums.push_back(Checksum({{planes[0], kWidth, kWidth, kHeight}, {planes[1], kWidth, kWidth, kHeight / 2}}));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sws_freeContext(scaler);
  return run;
}

// Milliseconds per frame of a run that read all count pictures, or -1;
// kept receives the run's checksums.
double PerFrameMs(Run run, std::size_t count, Checksums& kept) {
  if (run.sums.size() != count) return -1;
  kept = std::move(run.sums);
  return run.seconds * 1000 / static_cast<double>(count);
}

void Report(const bench::RoundsTable& table, const char* what, std::size_t count, const bench::Rounds& rounds,
            const Checksums& ours, const Checksums& plain) {
  std::size_t equal = 0;
  for (std::size_t i = 0; i < count; ++i) equal += ours[i] == plain[i] ? 1 : 0;
  table.Row(what, rounds, "plain libavformat/libavcodec loop",
            "checksums equal " + std::to_string(equal) + " of " + std::to_string(count));
}

}  // namespace

int main() {
  char pattern[] = "/tmp/Mp4AccessBench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path folder(pattern);
  const std::string path = (folder / "bench.mp4").string();
  if (!MakeFile(path)) {
    std::fprintf(stderr, "ffmpeg could not make the benchmark file\n");
    std::filesystem::remove_all(folder);
    return 1;
  }

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> pick(0, kFrames - 1);
  std::vector<int> indexes;
  for (int i = 0; i < kRandomReads; ++i) indexes.push_back(pick(random));
  // Steps forward within the readers' three-second read-on window that
  // start at every place of a group in turn.
  std::vector<int> steps;
  for (int index = 5; index < kFrames; index += kForwardStep) steps.push_back(index);

  Checksums oursRandom, importRandom, plainRandom, importSteps, plainSteps, oursSequential, plainSequential;
  const std::size_t count = indexes.size();
  const bench::Rounds randomRounds = bench::Alternate(
      kRounds, [&] { return PerFrameMs(OursRandom(path, RovaOpen_LowLevelFirst, indexes), count, oursRandom); },
      [&] { return PerFrameMs(PlainRandom(path, indexes), count, plainRandom); });
  const bench::Rounds importRounds = bench::Alternate(
      kRounds, [&] { return PerFrameMs(OursRandom(path, 0, indexes), count, importRandom); },
      [&] { return PerFrameMs(PlainRandom(path, indexes), count, plainRandom); });
  const bench::Rounds stepRounds = bench::Alternate(
      kRounds, [&] { return PerFrameMs(OursRandom(path, 0, steps), steps.size(), importSteps); },
      [&] { return PerFrameMs(PlainRandom(path, steps), steps.size(), plainSteps); });
  const bench::Rounds sequentialRounds = bench::Alternate(
      kRounds, [&] { return PerFrameMs(OursSequential(path), kFrames, oursSequential); },
      [&] { return PerFrameMs(PlainSequential(path), kFrames, plainSequential); });
  if (randomRounds.Failed() || importRounds.Failed() || stepRounds.Failed() || sequentialRounds.Failed()) {
    std::fprintf(stderr, "a run did not read every picture\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::printf("per frame, ours and the plain loop in turn\n");
  const bench::RoundsTable table("ms", kRounds);
  Report(table, "random frame indexes (I420)", count, randomRounds, oursRandom, plainRandom);
  Report(table, "the same, import-API reader", count, importRounds, importRandom, plainRandom);
  Report(table, "47-frame steps, import-API reader", steps.size(), stepRounds, importSteps, plainSteps);
  Report(table, "sequential decode to NV12", kFrames, sequentialRounds, oursSequential, plainSequential);
  std::filesystem::remove_all(folder);
  return 0;
}
