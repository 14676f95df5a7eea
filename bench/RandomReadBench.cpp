// Frame-exact random reads through CreateRovaFileReader of three generated
// 1080p files: an MPEG-2 program stream (open groups of 15 with two B
// pictures) read as I420, an H.264 MP4 (key pictures every 60, three B
// pictures) read as I420, and a 10-bit HEVC MP4 (key pictures every 60, B
// pictures) read as P010. 150 frame indexes are picked with a fixed seed.
// Two peers read the same indexes in the same order and pixel format, with
// the decoders' thread count:
// - ffms2, as its users read exact frames: the file indexed once, a video
//   source in its normal seek mode, FFMS_GetFrame with its output format
//   set to ours (its own conversion gives P010);
// - a plain libavformat/libavcodec loop that indexes the file's packets
//   without decoding, seeks to the key picture before the index (by its
//   byte position in the program stream, by its time in MP4) and decodes
//   forward to the picture. Program-stream pictures are counted from the
//   key picture, since not all of them carry a time stamp.
// Beside them the least any side must do for a read, timed alone: the
// file's packets held in memory, the decoder fed from the key picture
// before the target with only the pictures that others refer to and the
// target itself, and drained at the target's packet, so that no picture
// after it is decoded; no demuxer and no copy out.
// Every picture's checksum is compared with a decode of every picture of
// the file from its start. The four sides run in alternating rounds.
// Prints each side's median reads per second with their spread, the speed
// ratio (ours / peer, goal 2 over ffms2) and how many pictures each side
// got right in its worst round; then the processor time per read of all
// threads, and the time ours and each peer take before the first read
// (each indexes the file there).

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <ffms.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "LibavStreamDecoder.h"
#include "RovaReader.h"
#include "RovaTool.h"
#include "RunFfmpeg.h"
#include "platform/codecsdk/engine/UnreferencedPictures.h"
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

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The processor time of all the process's threads, the decoders' among them.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One side's run: the time until its first read could be asked, the wall
// and processor time of the reads, and a checksum for each picture read
// until the first failure.
struct Run {
  double openSeconds = 0;
  double seconds = 0;
  double processorSeconds = 0;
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
std::uint64_t DeliveredChecksum(const std::uint8_t* const planes[], const std::ptrdiff_t strides[], bool tenBit) {
  if (tenBit)
    return Checksum({{planes[0], strides[0], kWidth * 2, kHeight}, {planes[1], strides[1], kWidth * 2, kHeight / 2}});
  return Checksum({{planes[0], strides[0], kWidth, kHeight},
                   {planes[1], strides[1], kWidth / 2, kHeight / 2},
                   {planes[2], strides[2], kWidth / 2, kHeight / 2}});
}

std::uint64_t FrameChecksum(IRovaVideoFrame* frame, bool tenBit) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  const std::uint8_t* planes[3] = {};
  std::ptrdiff_t strides[3] = {};
  const int count = tenBit ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    BYTE* plane = nullptr;
    INT stride = 0;
    bench::Require(memory->GetPlanePointer(i, &plane), "GetPlanePointer");
    bench::Require(memory->GetPlaneLayout(i, nullptr, &stride, nullptr), "GetPlaneLayout");
    planes[i] = plane;
    strides[i] = stride;
  }
  return DeliveredChecksum(planes, strides, tenBit);
}

Run OursRandom(const Media& media, const std::string& path, const std::vector<int>& indexes) {
  Run run;
  const auto opening = Clock::now();
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) return run;
  if (FAILED(reader->Open(platform::Utf8ToWide(path).c_str(), RovaOpen_LowLevelFirst, nullptr, nullptr))) return run;
  platform::ComPtr<IRovaVideoInfo> info;
  bench::Require(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), "GetVideoInfo");
  run.openSeconds = SecondsSince(opening);
  platform::ComPtr<IRovaVideoFrame> frame;
  CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr);
  const auto start = Clock::now();
  const double processor = ProcessorSeconds();
  for (const int index : indexes) {
    if (FAILED(reader->GetVideoBuffer(index, media.fourCC, frame.Get(), 0))) return run;
    run.sums.push_back(FrameChecksum(frame.Get(), media.tenBit));
  }
  run.seconds = SecondsSince(start);
  run.processorSeconds = ProcessorSeconds() - processor;
  return run;
}

// The temporal reference of the packet's first picture header, -1 when it has none.
int TemporalReference(const AVPacket& packet) {
  const std::uint8_t* data = packet.data;
  for (int i = 0; i + 5 < packet.size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0)
      return data[i + 4] << 2 | data[i + 5] >> 6;
  return -1;
}

// The plain peer: the stream decoder and an index of presentation times and
// key pictures made at open.
class PlainDecoder : public bench::LibavStreamDecoder {
 public:
  bool Open(const std::string& path, bool seekByByte) {
    seekByByte_ = seekByByte;
    return LibavStreamDecoder::Open(path) && Index();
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

  // From the packets alone, as ours indexes. MP4: the presentation times
  // of all pictures and of the key ones. The program stream: each key
  // packet's position and its picture's place, which is the number of
  // pictures before it in decode order (the earlier groups', all shown
  // before its own) plus its temporal reference (its place in its group).
  bool Index() {
    int packets = 0;
    bool referenced = true;
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
      if (packet_->stream_index == stream_) {
        const bool key = packet_->flags & AV_PKT_FLAG_KEY;
        if (packet_->pts != AV_NOPTS_VALUE) times_.push_back(packet_->pts);
        if (key && packet_->pts != AV_NOPTS_VALUE) keyTimes_.push_back(packet_->pts);
        if (key && seekByByte_) {
          const int reference = TemporalReference(*packet_);
          referenced &= reference >= 0;
          keys_.push_back({packets + reference, packet_->pos});
        }
        ++packets;
      }
      av_packet_unref(packet_.get());
    }
    std::sort(times_.begin(), times_.end());
    std::sort(keyTimes_.begin(), keyTimes_.end());
    if (seekByByte_) return referenced && !keys_.empty() && packets == kFrames;
    return !keyTimes_.empty() && times_.size() == static_cast<std::size_t>(kFrames);
  }

  bool seekByByte_ = false;
  std::vector<std::int64_t> times_;
  std::vector<std::int64_t> keyTimes_;
  std::vector<Key> keys_;
};

// The least decoding a read needs, as the header tells. The packets are
// read into memory at open, each carrying its picture's index as its time:
// in MP4 its place among the presentation times, in the program stream the
// pictures before its group in decode order plus its temporal reference.
class DecodeAlone : public bench::LibavStreamDecoder {
 public:
  bool Open(const std::string& path, bool programStream) {
    if (!LibavStreamDecoder::Open(path)) return false;
    const platform::codecsdk::UnreferencedPackets unreferenced(*format_->streams[stream_]->codecpar);
    std::int64_t groupStart = 0;
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
      if (packet_->stream_index == stream_) {
        if (packet_->flags & AV_PKT_FLAG_KEY) groupStart = static_cast<std::int64_t>(packets_.size());
        std::unique_ptr<AVPacket, bench::libav::PacketFreer> held(av_packet_clone(packet_.get()));
        if (!held) return false;
        if (programStream) {
          const int reference = TemporalReference(*held);
          if (reference < 0) return false;
          held->pts = groupStart + reference;
        } else if (held->pts == AV_NOPTS_VALUE) {
          return false;
        }
        held->dts = AV_NOPTS_VALUE;
        packets_.push_back({std::move(held), unreferenced.IsUnreferenced(*packet_)});
      }
      av_packet_unref(packet_.get());
    }
    if (packets_.size() != static_cast<std::size_t>(kFrames)) return false;
    if (!programStream) NumberByPresentation();
    return true;
  }

  const AVFrame* Picture(int index) {
    const auto last =
        std::find_if(packets_.begin(), packets_.end(), [index](const Held& held) { return held.packet->pts == index; });
    if (last == packets_.end()) return nullptr;
    // The key picture the target is shown after: an open group's leading
    // pictures follow their key picture in decode order, shown before it.
    auto key = last;
    while (!((key->packet->flags & AV_PKT_FLAG_KEY) && key->packet->pts <= index)) {
      if (key == packets_.begin()) return nullptr;
      --key;
    }
    avcodec_flush_buffers(context_.get());
    for (auto held = key; held <= last; ++held) {
      if (held != last && held->unreferenced) continue;
      if (avcodec_send_packet(context_.get(), held->packet.get()) < 0) return nullptr;
      if (const AVFrame* frame = Received(index)) return frame;
    }
    avcodec_send_packet(context_.get(), nullptr);
    return Received(index);
  }

 private:
  struct Held {
    std::unique_ptr<AVPacket, bench::libav::PacketFreer> packet;
    bool unreferenced;
  };

  void NumberByPresentation() {
    std::vector<std::int64_t> times;
    for (const Held& held : packets_) times.push_back(held.packet->pts);
    std::sort(times.begin(), times.end());
    for (Held& held : packets_)
      held.packet->pts = std::lower_bound(times.begin(), times.end(), held.packet->pts) - times.begin();
  }

  // The picture at the index once the decoder gives it, else null with
  // every picture given so far dropped.
  const AVFrame* Received(int index) {
    while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
      if (frame_->pts == index) return frame_.get();
      av_frame_unref(frame_.get());
    }
    return nullptr;
  }

  std::vector<Held> packets_;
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
  const std::uint8_t* planes[] = {bytes, bytes + std::ptrdiff_t{kWidth} * kHeight * 2};
  const std::ptrdiff_t strides[] = {kWidth * 2, kWidth * 2};
  return DeliveredChecksum(planes, strides, true);
}

std::uint64_t DecodedChecksum(const AVFrame* frame, bool tenBit, std::vector<std::uint16_t>& p010) {
  if (tenBit) return P010Checksum(frame, p010);
  const std::uint8_t* planes[] = {frame->data[0], frame->data[1], frame->data[2]};
  const std::ptrdiff_t strides[] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
  return DeliveredChecksum(planes, strides, false);
}

// A libav side's run: Decoder opens a path and gives the picture at an index.
template <typename Decoder>
Run LibavRandom(const Media& media, const std::string& path, const std::vector<int>& indexes) {
  Run run;
  const auto opening = Clock::now();
  Decoder decoder;
  if (!decoder.Open(path, media.seekByByte)) return run;
  run.openSeconds = SecondsSince(opening);
  std::vector<std::uint16_t> p010;
  const auto start = Clock::now();
  const double processor = ProcessorSeconds();
  for (const int index : indexes) {
    const AVFrame* frame = decoder.Picture(index);
    if (!frame) return run;
    run.sums.push_back(DecodedChecksum(frame, media.tenBit, p010));
  }
  run.seconds = SecondsSince(start);
  run.processorSeconds = ProcessorSeconds() - processor;
  return run;
}

// ffms2's reasons for a failure, told once a run.
class Ffms2Error {
 public:
  Ffms2Error() : info_{FFMS_ERROR_SUCCESS, FFMS_ERROR_SUCCESS, sizeof message_, message_} {}
  FFMS_ErrorInfo* Info() { return &info_; }

  Run& Failed(Run& run, const char* step) const {
    std::fprintf(stderr, "ffms2: %s: %s\n", step, message_);
    return run;
  }

 private:
  char message_[1024] = {};
  FFMS_ErrorInfo info_;
};

struct IndexDestroyer {
  void operator()(FFMS_Index* index) const { FFMS_DestroyIndex(index); }
};
struct VideoSourceDestroyer {
  void operator()(FFMS_VideoSource* source) const { FFMS_DestroyVideoSource(source); }
};

Run Ffms2Random(const Media& media, const std::string& path, const std::vector<int>& indexes) {
  Run run;
  Ffms2Error error;
  const auto opening = Clock::now();
  // The indexing frees the indexer.
  FFMS_Indexer* indexer = FFMS_CreateIndexer(path.c_str(), error.Info());
  if (!indexer) return error.Failed(run, "FFMS_CreateIndexer");
  const std::unique_ptr<FFMS_Index, IndexDestroyer> index(FFMS_DoIndexing2(indexer, FFMS_IEH_ABORT, error.Info()));
  if (!index) return error.Failed(run, "FFMS_DoIndexing2");
  const int track = FFMS_GetFirstIndexedTrackOfType(index.get(), FFMS_TYPE_VIDEO, error.Info());
  if (track < 0) return error.Failed(run, "FFMS_GetFirstIndexedTrackOfType");
  const std::unique_ptr<FFMS_VideoSource, VideoSourceDestroyer> source(FFMS_CreateVideoSource(
      path.c_str(), track, index.get(), platform::codecsdk::DecodeThreadCount(), FFMS_SEEK_NORMAL, error.Info()));
  if (!source) return error.Failed(run, "FFMS_CreateVideoSource");
  const int formats[] = {media.tenBit ? AV_PIX_FMT_P010LE : AV_PIX_FMT_YUV420P, -1};
  if (FFMS_SetOutputFormatV2(source.get(), formats, kWidth, kHeight, FFMS_RESIZER_BICUBIC, error.Info()))
    return error.Failed(run, "FFMS_SetOutputFormatV2");
  run.openSeconds = SecondsSince(opening);
  const auto start = Clock::now();
  const double processor = ProcessorSeconds();
  for (const int picture : indexes) {
    const FFMS_Frame* frame = FFMS_GetFrame(source.get(), picture, error.Info());
    if (!frame) return error.Failed(run, "FFMS_GetFrame");
    const std::uint8_t* planes[] = {frame->Data[0], frame->Data[1], frame->Data[2]};
    const std::ptrdiff_t strides[] = {frame->Linesize[0], frame->Linesize[1], frame->Linesize[2]};
    run.sums.push_back(DeliveredChecksum(planes, strides, media.tenBit));
  }
  run.seconds = SecondsSince(start);
  run.processorSeconds = ProcessorSeconds() - processor;
  return run;
}

// What each read must give: the checksums of the pictures at the indexes in
// a decode of every picture from the start of the file.
bool ReferenceChecksums(const Media& media, const std::string& path, const std::vector<int>& indexes,
                        Checksums& wanted) {
  bench::LibavStreamDecoder decoder;
  if (!decoder.Open(path)) return false;
  Checksums all;
  std::vector<std::uint16_t> p010;
  for (const AVFrame* frame = decoder.Next(); frame; frame = decoder.Next())
    all.push_back(DecodedChecksum(frame, media.tenBit, p010));
  if (all.size() != static_cast<std::size_t>(kFrames)) return false;
  for (const int index : indexes) wanted.push_back(all[static_cast<std::size_t>(index)]);
  return true;
}

std::size_t EqualChecksums(const Checksums& side, const Checksums& wanted) {
  std::size_t equal = 0;
  for (std::size_t i = 0; i < side.size() && i < wanted.size(); ++i) equal += side[i] == wanted[i] ? 1 : 0;
  return equal;
}

// A side's rounds: the milliseconds until its first read could be asked,
// the processor milliseconds per read, and the fewest pictures it got
// right in a round.
struct Side {
  std::vector<double> openMs;
  std::vector<double> processorMs;
  std::size_t fewestRight = std::numeric_limits<std::size_t>::max();

  // Milliseconds per read of a run that read every picture, or -1.
  double Take(const Run& run, const Checksums& wanted) {
    if (run.sums.size() != wanted.size()) return -1;
    openMs.push_back(run.openSeconds * 1000);
    processorMs.push_back(run.processorSeconds * 1000 / static_cast<double>(wanted.size()));
    fewestRight = std::min(fewestRight, EqualChecksums(run.sums, wanted));
    return run.seconds * 1000 / static_cast<double>(wanted.size());
  }
};

struct Measured {
  std::string name;
  std::array<bench::Rounds, 3> reads;
  Side ours;
  Side ffms2;
  Side plain;
  Side alone;
};

// How many times as fast as ffms2 the decode alone reads, round by round.
double AloneOverFfms2(const Measured& result) {
  return bench::Rounds{result.reads[0].peer, result.reads[2].peer}.Ratio().median;
}

std::string Right(const char* side, std::size_t right) {
  return std::string(side) + " " + std::to_string(right) + " of " + std::to_string(kRandomReads) + " right";
}

}  // namespace

int main() {
  const int logLevel = av_log_get_level();
  FFMS_Init(0, 0);
  av_log_set_level(logLevel);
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

  bool measured = true;
  std::vector<Measured> results;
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
    Checksums wanted;
    if (!ReferenceChecksums(file, path, indexes, wanted)) {
      std::fprintf(stderr, "%s: the decode from the start did not give %d pictures\n", file.name, kFrames);
      measured = false;
      continue;
    }
    Measured result{file.name, {}, {}, {}, {}, {}};
    result.reads = bench::Alternate(
        kRounds, [&] { return result.ours.Take(OursRandom(file, path, indexes), wanted); },
        [&] { return result.ffms2.Take(Ffms2Random(file, path, indexes), wanted); },
        [&] { return result.plain.Take(LibavRandom<PlainDecoder>(file, path, indexes), wanted); },
        [&] { return result.alone.Take(LibavRandom<DecodeAlone>(file, path, indexes), wanted); });
    if (bench::AnyFailed(result.reads)) {
      std::fprintf(stderr, "%s: a run did not read every picture\n", file.name);
      measured = false;
      continue;
    }
    // A bound that gives wrong pictures bounds nothing.
    measured &= result.ours.fewestRight == indexes.size() && result.alone.fewestRight == indexes.size();
    results.push_back(std::move(result));
  }
  std::filesystem::remove_all(folder);

  std::printf("%d random reads of %d frames, checked against a decode of every picture; %d decoder threads\n",
              kRandomReads, kFrames, platform::codecsdk::DecodeThreadCount());
  std::printf("reads per second (ratio: speed ours / peer; right: the worst round)\n");
  const bench::RoundsTable reads("reads/s", kRounds, 30);
  for (const Measured& result : results) {
    const bench::Rounds ffms2 = result.reads[0].PerSecond(1);
    reads.Row(result.name, ffms2, "ffms2",
              Right("ours", result.ours.fewestRight) + ", " + Right("ffms2", result.ffms2.fewestRight) +
                  (ffms2.Ratio().median >= 2 ? "; meets 2x" : "; misses 2x"));
    reads.Row(result.name, result.reads[1].PerSecond(1), "plain seek-and-decode loop",
              Right("loop", result.plain.fewestRight));
    char alone[64];
    std::snprintf(alone, sizeof alone, "; it reads %.2f times as fast as ffms2", AloneOverFfms2(result));
    reads.Row(result.name, result.reads[2].PerSecond(1), "decode alone",
              Right("decode alone", result.alone.fewestRight) + alone);
  }
  std::printf("\nprocessor time per read, all threads, ms (ratio: ours / peer)\n");
  const bench::RoundsTable processor("ms", kRounds, 30);
  for (const Measured& result : results) {
    processor.Row(result.name, {result.ours.processorMs, result.ffms2.processorMs}, "ffms2");
    processor.Row(result.name, {result.ours.processorMs, result.plain.processorMs}, "plain seek-and-decode loop");
    processor.Row(result.name, {result.ours.processorMs, result.alone.processorMs}, "decode alone");
  }
  std::printf("\nbefore the first read, ms (ratio: time ours / peer)\n");
  const bench::RoundsTable opens("ms", kRounds, 30);
  for (const Measured& result : results) {
    opens.Row(result.name, {result.ours.openMs, result.ffms2.openMs}, "ffms2 index and video source");
    opens.Row(result.name, {result.ours.openMs, result.plain.openMs}, "plain loop's demuxer, decoder and index");
  }
  return measured ? 0 : 1;
}
