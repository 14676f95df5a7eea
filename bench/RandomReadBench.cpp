// Frame-exact random reads through CreateRovaFileReader of three generated
// 1080p files: an MPEG-2 program stream (open groups of 15 with two B
// pictures) read as I420, an H.264 MP4 (key pictures every 60, three B
// pictures) read as I420, and a 10-bit HEVC MP4 (key pictures every 60, B
// pictures) read as P010. 150 frame indexes are picked with a fixed seed.
// Beside each, a plain libavformat/libavcodec loop with the decoders'
// thread count does the same work: it seeks to the key picture before the
// index (by its byte position in the program stream, by its time in MP4),
// decodes forward to the picture and hands it on in the same pixel format.
// Program-stream pictures are counted from the key picture, since not all
// of them carry a time stamp.
// Every picture's checksum is compared; the two sides run in alternating
// rounds. Prints the median milliseconds per read of each side with their
// spread, the ratio (ours / peer) and the goal (peer / ours at least 2).

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaReader.h"
#include "RovaTool.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/engine/VideoDecoderStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSeconds = 30;
constexpr int kRate = 30;
constexpr int kFrames = kSeconds * kRate;
constexpr int kRandomReads = 150;
constexpr unsigned kSeed = 20261218;
constexpr int kRounds = 5;

using bench::Clock;
using Checksums = std::vector<std::uint64_t>;

struct Run {
  double seconds = 0;
  Checksums sums;
};

// One file of the benchmark: how ffmpeg makes it and how its pictures are read.
struct Media {
  const char* name;
  const char* file;
  std::vector<std::string> encoding;
  VideoFourCC fourCC;
  bool tenBit;
  bool seekByByte;
};

std::uint64_t Mix(std::uint64_t hash, const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  for (; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

struct Plane {
  const std::uint8_t* data;
  std::ptrdiff_t stride;
  int rowBytes;
  int rows;
};

std::uint64_t Checksum(std::initializer_list<Plane> planes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const Plane& plane : planes)
    for (int row = 0; row < plane.rows; ++row)
      hash = Mix(hash, plane.data + row * plane.stride, static_cast<std::size_t>(plane.rowBytes));
  return hash;
}

// I420 (three planes) or P010 (luma and interleaved chroma, 16-bit words).
std::uint64_t FrameChecksum(IRovaVideoFrame* frame, bool tenBit) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* planes[3] = {};
  INT strides[3] = {};
  const int count = tenBit ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    bench::Require(memory->GetPlanePointer(i, &planes[i]), "GetPlanePointer");
    bench::Require(memory->GetPlaneLayout(i, nullptr, &strides[i], nullptr), "GetPlaneLayout");
  }
  if (tenBit)
    return Checksum({{planes[0], strides[0], kWidth * 2, kHeight}, {planes[1], strides[1], kWidth * 2, kHeight / 2}});
  return Checksum({{planes[0], strides[0], kWidth, kHeight},
                   {planes[1], strides[1], kWidth / 2, kHeight / 2},
                   {planes[2], strides[2], kWidth / 2, kHeight / 2}});
}

Run OursRandom(const Media& media, const std::string& path, const std::vector<int>& indexes) {
  Run run;
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) return run;
  if (FAILED(reader->Open(platform::Utf8ToWide(path).c_str(), RovaOpen_LowLevelFirst, nullptr, nullptr))) return run;
  platform::ComPtr<IRovaVideoInfo> info;
  bench::Require(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), "GetVideoInfo");
  platform::ComPtr<IRovaVideoFrame> frame;
  CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr);
  const auto start = Clock::now();
  for (const int index : indexes) {
    if (FAILED(reader->GetVideoBuffer(index, media.fourCC, frame.Get(), 0))) return run;
    run.sums.push_back(FrameChecksum(frame.Get(), media.tenBit));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

// The plain peer: one demuxer and one decoder with as many threads as ours,
// and an index of presentation times and key pictures made at open.
class PlainDecoder {
 public:
  bool Open(const std::string& path, bool seekByByte) {
    seekByByte_ = seekByByte;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    format_.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0) return false;
    context_.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(context_.get(), format->streams[stream_]->codecpar);
    context_->thread_count = platform::codecsdk::DecodeThreadCount();
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    return avcodec_open2(context_.get(), codec, nullptr) >= 0 && Index();
  }

  // Seeks to the key picture before the index and decodes to it.
  const AVFrame* Picture(int index) {
    if (seekByByte_) return PictureAfterByteSeek(index);
    const std::int64_t target = times_[static_cast<std::size_t>(index)];
    const auto key = std::upper_bound(keyTimes_.begin(), keyTimes_.end(), target);
    if (key == keyTimes_.begin()) return nullptr;
    if (av_seek_frame(format_.get(), stream_, *(key - 1), AVSEEK_FLAG_BACKWARD) < 0) return nullptr;
    avcodec_flush_buffers(context_.get());
    for (const AVFrame* frame = Next(); frame; frame = Next())
      if (frame->best_effort_timestamp == target) return frame;
    return nullptr;
  }

 private:
  // A key picture of the program stream: its place in presentation order
  // and the byte position of its packet. Not every picture there carries
  // a time stamp, so pictures are counted from the key picture.
  struct Key {
    int index;
    std::int64_t position;
  };

  const AVFrame* PictureAfterByteSeek(int index) {
    const auto key = std::upper_bound(keys_.begin(), keys_.end(), index,
                                      [](int wanted, const Key& candidate) { return wanted < candidate.index; });
    if (key == keys_.begin()) return nullptr;
    if (av_seek_frame(format_.get(), stream_, (key - 1)->position, AVSEEK_FLAG_BYTE) < 0) return nullptr;
    avcodec_flush_buffers(context_.get());
    // Pictures before the key picture (open groups' leading B pictures) are
    // passed over.
    int at = -1;
    for (const AVFrame* frame = Next(); frame; frame = Next()) {
      if (at < 0 && frame->pict_type != AV_PICTURE_TYPE_I) continue;
      at = at < 0 ? (key - 1)->index : at + 1;
      if (at == index) return frame;
    }
    return nullptr;
  }

  const AVFrame* Next() {
    for (;;) {
      const int received = avcodec_receive_frame(context_.get(), frame_.get());
      if (received == 0) return frame_.get();
      if (received == AVERROR_EOF) return nullptr;
      const int read = av_read_frame(format_.get(), packet_.get());
      if (read < 0) {
        avcodec_send_packet(context_.get(), nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(context_.get(), packet_.get());
      av_packet_unref(packet_.get());
    }
  }

  // MP4: the presentation times of all pictures and of the key ones. The
  // program stream: the key packets' positions, and the key pictures'
  // places, by decoding the whole stream once (the k-th key packet holds
  // the k-th intra picture).
  bool Index() {
    std::vector<std::int64_t> positions;
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
      if (packet_->stream_index == stream_) {
        const bool key = packet_->flags & AV_PKT_FLAG_KEY;
        if (packet_->pts != AV_NOPTS_VALUE) times_.push_back(packet_->pts);
        if (key && packet_->pts != AV_NOPTS_VALUE) keyTimes_.push_back(packet_->pts);
        if (key) positions.push_back(packet_->pos);
      }
      av_packet_unref(packet_.get());
    }
    std::sort(times_.begin(), times_.end());
    std::sort(keyTimes_.begin(), keyTimes_.end());
    if (!seekByByte_) return !keyTimes_.empty() && times_.size() == static_cast<std::size_t>(kFrames);
    if (av_seek_frame(format_.get(), stream_, 0, AVSEEK_FLAG_BYTE) < 0) return false;
    avcodec_flush_buffers(context_.get());
    int index = 0;
    for (const AVFrame* frame = Next(); frame; frame = Next(), ++index)
      if (frame->pict_type == AV_PICTURE_TYPE_I && keys_.size() < positions.size())
        keys_.push_back({index, positions[keys_.size()]});
    return index == kFrames && keys_.size() == positions.size();
  }

  struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
  };
  struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  };
  struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  };
  struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  };
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecFreer> context_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  int stream_ = -1;
  bool seekByByte_ = false;
  std::vector<std::int64_t> times_;
  std::vector<std::int64_t> keyTimes_;
  std::vector<Key> keys_;
};

// The decoder's planar 10-bit picture in P010's layout: samples in the high
// bits, chroma interleaved; the peer hands on what ours does.
std::uint64_t P010Checksum(const AVFrame* frame, std::vector<std::uint16_t>& p010) {
  p010.resize(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(frame->data[0] + std::ptrdiff_t{y} * frame->linesize[0]);
    std::uint16_t* out = p010.data() + std::ptrdiff_t{y} * kWidth;
    for (int x = 0; x < kWidth; ++x) out[x] = static_cast<std::uint16_t>(row[x] << 6);
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    const auto* u = reinterpret_cast<const std::uint16_t*>(frame->data[1] + std::ptrdiff_t{y} * frame->linesize[1]);
    const auto* v = reinterpret_cast<const std::uint16_t*>(frame->data[2] + std::ptrdiff_t{y} * frame->linesize[2]);
    std::uint16_t* out = p010.data() + std::ptrdiff_t{kWidth} * kHeight + std::ptrdiff_t{y} * kWidth;
    for (int x = 0; x < kWidth / 2; ++x) {
      out[2 * x] = static_cast<std::uint16_t>(u[x] << 6);
      out[2 * x + 1] = static_cast<std::uint16_t>(v[x] << 6);
    }
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(p010.data());
  return Checksum({{bytes, kWidth * 2, kWidth * 2, kHeight},
                   {bytes + std::ptrdiff_t{kWidth} * kHeight * 2, kWidth * 2, kWidth * 2, kHeight / 2}});
}

Run PlainRandom(const Media& media, const std::string& path, const std::vector<int>& indexes) {
  Run run;
  PlainDecoder decoder;
  if (!decoder.Open(path, media.seekByByte)) return run;
  std::vector<std::uint16_t> p010;
  const auto start = Clock::now();
  for (const int index : indexes) {
    const AVFrame* frame = decoder.Picture(index);
    if (!frame) return run;
    run.sums.push_back(media.tenBit ? P010Checksum(frame, p010)
                                    : Checksum({{frame->data[0], frame->linesize[0], kWidth, kHeight},
                                                {frame->data[1], frame->linesize[1], kWidth / 2, kHeight / 2},
                                                {frame->data[2], frame->linesize[2], kWidth / 2, kHeight / 2}}));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

// Milliseconds per read of a complete run, or -1; a run's checksums count
// only when they equal the first complete run's of its side.
double PerRead(const Run& run, std::size_t count, Checksums& first) {
  if (run.sums.size() != count) return -1;
  if (first.empty()) first = run.sums;
  if (run.sums != first) return -1;
  return run.seconds * 1000 / static_cast<double>(count);
}

std::size_t EqualChecksums(const Checksums& ours, const Checksums& peer) {
  std::size_t equal = 0;
  for (std::size_t i = 0; i < ours.size() && i < peer.size(); ++i) equal += ours[i] == peer[i] ? 1 : 0;
  return equal;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/RandomReadBench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path folder(pattern);
  const std::string source =
      "testsrc2=size=1920x1080:rate=" + std::to_string(kRate) + ":duration=" + std::to_string(kSeconds);
  const std::vector<Media> media = {
      {"MPEG-2 program stream (I420)",
       "bench.mpg",
       {"-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-b:v", "20M", "-f", "vob"},
       VideoFourCC_I420,
       false,
       true},
      {"H.264 MP4 (I420)",
       "bench_h264.mp4",
       {"-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-bf", "3", "-pix_fmt", "yuv420p"},
       VideoFourCC_I420,
       false,
       false},
      {"10-bit HEVC MP4 (P010)",
       "bench.mp4",
       {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error:keyint=60:bframes=3", "-pix_fmt",
        "yuv420p10le"},
       VideoFourCC_P010,
       true,
       false},
  };

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> pick(0, kFrames - 1);
  std::vector<int> indexes;
  for (int i = 0; i < kRandomReads; ++i) indexes.push_back(pick(random));

  std::printf("%d random reads of %d frames, per read\n", kRandomReads, kFrames);
  const bench::RoundsTable table("ms", kRounds, 30);
  bool measured = true;
  for (const Media& file : media) {
    const std::string path = (folder / file.file).string();
    std::vector<std::string> arguments{"-f", "lavfi", "-i", source};
    arguments.insert(arguments.end(), file.encoding.begin(), file.encoding.end());
    arguments.push_back(path);
    if (!bench::RunFfmpeg(arguments)) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", file.file);
      measured = false;
      continue;
    }
    Checksums ours;
    Checksums peer;
    const bench::Rounds rounds = bench::Alternate(
        kRounds, [&] { return PerRead(OursRandom(file, path, indexes), indexes.size(), ours); },
        [&] { return PerRead(PlainRandom(file, path, indexes), indexes.size(), peer); });
    if (rounds.Failed()) {
      std::fprintf(stderr, "%s: a run did not read every picture, or read others than its first run\n", file.name);
      measured = false;
      continue;
    }
    const std::size_t equal = EqualChecksums(ours, peer);
    const double ratio = rounds.Ratio().median;
    table.Row(file.name, rounds, "plain seek-and-decode loop",
              "checksums equal " + std::to_string(equal) + " of " + std::to_string(indexes.size()) +
                  (ratio > 0 && ratio <= 0.5 ? "; meets 2x" : "; misses 2x"));
    measured &= equal == indexes.size();
  }
  std::filesystem::remove_all(folder);
  return measured ? 0 : 1;
}
