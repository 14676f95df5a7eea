// The multiplexer's per-track sample buffer and its file writer over the
// packets of a generated 300 s 1080p H.264 + AAC transport stream in
// /dev/shm, demuxed once by libavformat into memory.
//
// Queue: every packet is committed into its track's SampleBuffer (times and
// frame type with it) and consumed in order, the ring full at times. Beside
// it, libavutil's AVFifo (av_fifo_alloc2) of the same size per track holds
// the same packets as a header record and the bytes, read back in order.
// Neither consumer copies the bytes out again; both figures are MB/s of
// packet bytes, each the median of nine rounds alternating with the other's,
// with their spread.
//
// File: 2 GiB of the same packets in order (repeated) through FileWriter,
// beside avio_write of the same pieces into an AVIOContext on /dev/shm, in
// alternating rounds.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/fifo.h>
}

#include "AlternatingRounds.h"
#include "AvcAacTransportStream.h"
#include "BenchTable.h"
#include "ZemMuxer/samplebuffer/SampleBuffer.h"
#include "ZemMuxer/utilities/FileWriter.h"
#include "platform/text/Utf.h"

namespace {

constexpr int kRounds = 9;
// Samples each ring is sized for. It is small beside the packet count, so the producer keeps
// running into a full ring and has to consume.
constexpr std::uint32_t kFrames = 8;
// 2,147,483,648 bytes, one more than a 32-bit int can hold, hence the unsigned 64-bit literal.
constexpr std::uint64_t kFileBytes = 2ULL << 30;

// One demuxed packet with its own copy of the bytes. The times are already in seconds, and track
// indexes the per-track arrays of buffers and fifos below.
struct Packet {
  int track;  // 0 video, 1 audio
  std::vector<std::uint8_t> data;
  double pts;
  double dts;
};

// Returns the packets of the best video and best audio stream in file order. A file that cannot be
// opened or probed gives an empty list, which main treats as failure.
std::vector<Packet> Demux(const std::string& path) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return {};
  std::vector<Packet> packets;
  if (avformat_find_stream_info(input, nullptr) >= 0) {
    // A missing stream gives a negative error code, which matches no stream_index, so its packets
    // are simply not collected.
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(input, packet) >= 0) {
      if (packet->stream_index == video || packet->stream_index == audio) {
        const AVRational base = input->streams[packet->stream_index]->time_base;
        packets.push_back({packet->stream_index == video ? 0 : 1,
                           std::vector<std::uint8_t>(packet->data, packet->data + packet->size),
                           static_cast<double>(packet->pts) * av_q2d(base),
                           static_cast<double>(packet->dts) * av_q2d(base)});
      }
      // Each packet read holds a reference to its data, including those of other streams, so it is
      // released on every pass.
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&input);
  return packets;
}

// Gives the input size for a track's ring, so that its biggest packet fits; 0 when the track has
// no packets.
std::uint64_t LargestOf(const std::vector<Packet>& packets, int track) {
  std::uint64_t largest = 0;
  for (const Packet& packet : packets) {
    if (packet.track == track) largest = std::max<std::uint64_t>(largest, packet.data.size());
  }
  return largest;
}

// The ring size SampleBuffer makes for these parameters.
std::uint64_t RingSize(std::uint64_t inputSize) { return (inputSize + 184) * kFrames; }

// Takes the oldest sample of the buffer; false when there is none.
bool TakeOne(UMC::SampleBuffer& buffer, std::uint64_t& taken) {
  UMC::MediaData out;
  if (buffer.LockOutputBuffer(&out) != UMC::UMC_OK) return false;
  taken += out.DataSize();
  // Moving past the whole data marks the sample as fully consumed before it is handed back. The
  // bytes themselves are not read.
  out.AdvanceData(static_cast<std::int64_t>(out.DataSize()));
  return buffer.UnLockOutputBuffer(&out) == UMC::UMC_OK;
}

// Copies one packet into the ring: lock room, fill it, unlock to commit. Room that is too small is
// reported with the same status as a full buffer, so the caller has one case to handle: take a
// sample out and try again from the lock.
UMC::Status Commit(UMC::SampleBuffer& buffer, const Packet& packet) {
  UMC::MediaData room;
  if (const UMC::Status status = buffer.LockInputBuffer(&room); status != UMC::UMC_OK) return status;
  if (room.BufferSize() < packet.data.size()) return UMC::UMC_ERR_NOT_ENOUGH_BUFFER;
  std::memcpy(room.DataStart(), packet.data.data(), packet.data.size());
  room.SetDataSize(packet.data.size());
  room.SetTimes(packet.pts, packet.dts);
  return buffer.UnLockInputBuffer(&room, UMC::UMC_OK);
}

// Milliseconds for every packet through the sample buffers; -1 on failure.
double OursMs(const std::vector<Packet>& packets, std::uint64_t totalBytes) {
  // Both buffers are set up before the clock starts, so allocation is not part of the figure.
  UMC::SampleBuffer buffers[2];
  for (int track = 0; track < 2; ++track) {
    UMC::MediaBufferParams params;
    params.preferredInputSize = LargestOf(packets, track);
    params.numberOfFrames = kFrames;
    if (buffers[track].Init(&params) != UMC::UMC_OK) return -1;
  }
  std::uint64_t taken = 0;
  const double ms = bench::TimedMs([&] {
    for (const Packet& packet : packets) {
      UMC::SampleBuffer& buffer = buffers[packet.track];
      UMC::Status status;
      // Each refusal frees the oldest sample of the same track and retries. If nothing is left to
      // take, the run stops instead of spinning, and the short byte count makes it -1.
      while ((status = Commit(buffer, packet)) == UMC::UMC_ERR_NOT_ENOUGH_BUFFER) {
        if (!TakeOne(buffer, taken)) return;
      }
      if (status != UMC::UMC_OK) return;
    }
    for (UMC::SampleBuffer& buffer : buffers) {
      while (TakeOne(buffer, taken)) {
      }
    }
  });
  // Every byte put in has to come out again; a lost or shortened sample, or an early return above,
  // fails this check.
  return taken == totalBytes ? ms : -1;
}

// Stands ahead of each packet's bytes in the fifo, since a plain byte queue keeps no packet
// borders; size tells the reader how much follows.
struct FifoRecord {
  std::uint64_t size;
  double pts;
  double dts;
  std::int32_t frameType;
};

// av_fifo_freep2 wants the address of a pointer so that it can null it; here it nulls the local
// copy, and unique_ptr drops its own.
struct FifoFreer {
  void operator()(AVFifo* fifo) const { av_fifo_freep2(&fifo); }
};

// Reads one record and discards the bytes behind it. The read fails on an empty fifo, which ends
// the draining loops. Draining size bytes is valid because a record is written only when its
// packet's bytes fit as well.
bool TakeOne(AVFifo* fifo, std::uint64_t& taken) {
  FifoRecord record;
  if (av_fifo_read(fifo, &record, sizeof record) < 0) return false;
  av_fifo_drain2(fifo, record.size);
  taken += record.size;
  return true;
}

double PeerMs(const std::vector<Packet>& packets, std::uint64_t totalBytes) {
  std::unique_ptr<AVFifo, FifoFreer> fifos[2];
  for (int track = 0; track < 2; ++track) {
    // Elements of one byte make all fifo counts byte counts, and without the auto-grow flag the
    // size stays fixed. A largest packet of 1,000 bytes gives (1000 + 184) * 8 = 9,472 bytes.
    fifos[track].reset(av_fifo_alloc2(RingSize(LargestOf(packets, track)), 1, 0));
    if (!fifos[track]) return -1;
  }
  std::uint64_t taken = 0;
  const double ms = bench::TimedMs([&] {
    for (const Packet& packet : packets) {
      AVFifo* fifo = fifos[packet.track].get();
      // Room for record and bytes is checked together, so neither write below can fall short. An
      // emptied fifo takes any packet of its track, as it was sized from the largest one.
      while (av_fifo_can_write(fifo) < sizeof(FifoRecord) + packet.data.size()) {
        if (!TakeOne(fifo, taken)) return;
      }
      const FifoRecord record{packet.data.size(), packet.pts, packet.dts, 0};
      av_fifo_write(fifo, &record, sizeof record);
      av_fifo_write(fifo, packet.data.data(), packet.data.size());
    }
    for (auto& fifo : fifos) {
      while (TakeOne(fifo.get(), taken)) {
      }
    }
  });
  return taken == totalBytes ? ms : -1;
}

// The pieces, in order and repeated, that make kFileBytes.
template <typename Write>
bool WritePieces(const std::vector<Packet>& packets, Write&& write) {
  // Relies on some packet having bytes, as only those bring written closer to kFileBytes.
  std::uint64_t written = 0;
  while (written < kFileBytes) {
    for (const Packet& packet : packets) {
      // The last piece is cut to land exactly on the total: with 100 bytes to go, a 1,000-byte
      // packet writes 100. The rest of that pass then has size 0 and is skipped.
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(packet.data.size(), kFileBytes - written));
      if (size > 0 && !write(packet.data.data(), size)) return false;
      written += size;
    }
  }
  return true;
}

double FileWriterMs(const std::vector<Packet>& packets, const std::string& path) {
  UMC::FileWriterParams params;
  params.fileName = platform::Utf8ToWide(path);
  UMC::FileWriter writer;
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    if (writer.Init(&params) != UMC::UMC_OK) return;
    ok = WritePieces(packets, [&](const std::uint8_t* data, std::size_t size) {
      std::int64_t count = static_cast<std::int64_t>(size);
      return writer.PutData(data, count) == UMC::UMC_OK;
    });
    // Close stands on the left so that it runs even after a failed write, and inside the clock so
    // that its work counts.
    ok = writer.Close() == UMC::UMC_OK && ok;
  });
  unlink(path.c_str());
  return ok ? ms : -1;
}

double AvioMs(const std::vector<Packet>& packets, const std::string& path) {
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    AVIOContext* output = nullptr;
    if (avio_open(&output, path.c_str(), AVIO_FLAG_WRITE) < 0) return;
    ok = WritePieces(packets, [&](const std::uint8_t* data, std::size_t size) {
      // avio_write returns nothing and buffers, so failure shows only in the context's error
      // field, possibly some pieces later.
      avio_write(output, data, static_cast<int>(size));
      return output->error == 0;
    });
    // Closing flushes the remaining buffer, so its result decides too, and it runs whatever ok
    // says.
    ok = avio_closep(&output) == 0 && ok;
  });
  unlink(path.c_str());
  return ok ? ms : -1;
}

}  // namespace

int main() {
  const std::string folder = "/dev/shm/ZemSampleBufferBench-" + std::to_string(getpid());
  const std::string stream = folder + ".ts";
  if (!bench::MakeAvcAacTransportStream(stream)) {
    std::fprintf(stderr, "ffmpeg could not make the stream\n");
    return 1;
  }
  const std::vector<Packet> packets = Demux(stream);
  unlink(stream.c_str());
  if (packets.empty()) {
    std::fprintf(stderr, "the stream could not be read\n");
    return 1;
  }
  std::uint64_t totalBytes = 0;
  for (const Packet& packet : packets) totalBytes += packet.data.size();
  std::printf("%zu packets, %.1f MB\n", packets.size(), static_cast<double>(totalBytes) / 1e6);

  const bench::RoundsTable table("MB/s", kRounds);
  const bench::Rounds queue = bench::Alternate(
      kRounds, [&] { return OursMs(packets, totalBytes); }, [&] { return PeerMs(packets, totalBytes); });
  const bench::Rounds queueRates = queue.PerSecond(static_cast<double>(totalBytes) / 1e6);
  table.Row("commit and consume every packet", queueRates, "AVFifo",
            !queue.Failed() && queueRates.Ratio().median >= 1.0 ? "target 1.0: met" : "target 1.0: MISSED");

  const std::string file = folder + ".out";
  const bench::Rounds writes = bench::Alternate(
      kRounds, [&] { return FileWriterMs(packets, file); }, [&] { return AvioMs(packets, file); });
  const bench::Rounds writeRates = writes.PerSecond(static_cast<double>(kFileBytes) / 1e6);
  table.Row("2 GiB of the packets to a file", writeRates, "avio_write",
            !writes.Failed() && writeRates.Ratio().median >= 0.9 ? "target 0.9: met" : "target 0.9: MISSED");
  return queue.Failed() || writes.Failed() ? 1 : 0;
}
