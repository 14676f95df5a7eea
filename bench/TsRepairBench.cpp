// The transport-stream repair over a generated 300 s 1080p H.264 transport
// stream in /dev/shm, read into memory and put through a repair context in
// buffers of about 1 MiB (whole packets), beside libavformat reading the
// same bytes from memory and writing them again as mpegts with stream copy
// into a sink that drops them, called directly in the same run. Each figure
// is the fastest of three runs, in milliseconds; the target is at least
// twice the peer's speed (the repair scans in place).

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include "BenchTable.h"
#include "RunFfmpeg.h"
#include "ZemTsRepair.h"

namespace {

constexpr int kRounds = 3;
// The integer division rounds 1 MiB down to whole 188-byte packets: 1048576 / 188 gives 5577, and
// 5577 * 188 is 1048476 bytes.
constexpr std::size_t kPutBytes = (std::size_t{1} << 20) / 188 * 188;

// Milliseconds of one repair from open to close, or -1 when a call failed or the bytes handed to
// the callback do not add up to the bytes put in.
double OursMs(const std::vector<std::uint8_t>& source) {
  // The copy is made outside the timed part, so each round starts from the unrepaired bytes and
  // the figure leaves the copying out.
  std::vector<std::uint8_t> stream = source;  // repaired in place
  std::uint64_t delivered = 0;
  // The lambda captures nothing, so it reaches delivered through the context pointer that is set
  // beside it.
  tagZemTsRepairParam param{
      [](tagZemTsRepairOutput* output) { *static_cast<std::uint64_t*>(output->context) += output->length; }, &delivered,
      0};
  void* handle = nullptr;
  bool ok = true;
  const double ms = bench::TimedMs([&] {
    if (ZemTsRepairOpen(&handle, &param) != 0) {
      ok = false;
      return;
    }
    for (std::size_t offset = 0; offset < stream.size(); offset += kPutBytes) {
      // The last piece may be shorter, but it still holds whole packets because main accepts only
      // a multiple of 188 bytes.
      const auto length = static_cast<std::uint32_t>(std::min(kPutBytes, stream.size() - offset));
      // The call stands before && ok, so later buffers are still put after a failure while ok
      // stays false.
      ok = ZemTsRepairPutData(handle, stream.data() + offset, length) == 0 && ok;
    }
    ZemTsRepairClose(handle);
  });
  return ok && delivered == stream.size() ? ms : -1;
}

// The read position over bytes it does not own; a new one per run makes each run start at the
// first byte.
struct MemoryInput {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
};

int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
  auto* input = static_cast<MemoryInput*>(opaque);
  const std::size_t left = input->bytes->size() - input->position;
  // The end has to be reported as AVERROR_EOF, since libavformat does not take a return of 0 as
  // the end of the data.
  if (left == 0) return AVERROR_EOF;
  const std::size_t count = std::min(left, static_cast<std::size_t>(size));
  std::memcpy(buffer, input->bytes->data() + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
// Returning size tells libavformat that everything was written. The two versions differ only in
// the const that the callback type has from major version 61 on.
int DropWritten(void*, const std::uint8_t*, int size) { return size; }
#else
int DropWritten(void*, std::uint8_t*, int size) { return size; }
#endif

// Milliseconds of one remux, with the set-up and release of both contexts inside the timed part,
// or -1 when a step failed.
double PeerMs(const std::vector<std::uint8_t>& source) {
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    MemoryInput memory{&source};
    constexpr int kIoBytes = 1 << 20;
    AVIOContext* inputIo = avio_alloc_context(static_cast<unsigned char*>(av_malloc(kIoBytes)), kIoBytes, 0, &memory,
                                              &ReadMemory, nullptr, nullptr);
    AVIOContext* outputIo = avio_alloc_context(static_cast<unsigned char*>(av_malloc(kIoBytes)), kIoBytes, 1, nullptr,
                                               nullptr, &DropWritten, nullptr);
    AVFormatContext* input = avformat_alloc_context();
    AVFormatContext* output = nullptr;
    // Set before the open, so that libavformat reads through ReadMemory and needs no file name;
    // closing the input later leaves this I/O context to the caller.
    input->pb = inputIo;
    bool running = avformat_open_input(&input, nullptr, av_find_input_format("mpegts"), nullptr) >= 0 &&
                   avformat_find_stream_info(input, nullptr) >= 0 &&
                   avformat_alloc_output_context2(&output, nullptr, "mpegts", nullptr) >= 0;
    if (running) {
      output->pb = outputIo;
      for (unsigned i = 0; i < input->nb_streams; ++i) {
        // Streams are added in the input's order, so a packet's stream_index is valid for both
        // contexts.
        AVStream* stream = avformat_new_stream(output, nullptr);
        avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar);
        stream->time_base = input->streams[i]->time_base;
      }
      running = avformat_write_header(output, nullptr) >= 0;
    }
    AVPacket* packet = av_packet_alloc();
    while (running && av_read_frame(input, packet) >= 0) {
      // Writing the header may replace the time base asked for above, so timestamps are converted
      // to the one the output stream now has.
      av_packet_rescale_ts(packet, input->streams[packet->stream_index]->time_base,
                           output->streams[packet->stream_index]->time_base);
      running = av_interleaved_write_frame(output, packet) >= 0;
    }
    av_packet_free(&packet);
    // The end of the input leaves running true. The trailer also flushes packets still queued for
    // interleaving, so it belongs to the timed work.
    ok = running && av_write_trailer(output) >= 0;
    avformat_free_context(output);
    avformat_close_input(&input);
    // The buffer is freed through the context because libavformat may have replaced the one
    // allocated above, and avio_context_free does not free it.
    av_freep(&inputIo->buffer);
    avio_context_free(&inputIo);
    av_freep(&outputIo->buffer);
    avio_context_free(&outputIo);
  });
  return ok ? ms : -1;
}

}  // namespace

int main() {
  const std::string path = "/dev/shm/TsRepairBench-" + std::to_string(getpid()) + ".ts";
  const bool made = bench::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=300", "-c:v",
                                      "libx264", "-preset", "veryfast", "-b:v", "8M", "-g", "50", "-threads", "6",
                                      "-x264-params", "pic-struct=1", "-f", "mpegts", path});
  std::vector<std::uint8_t> source;
  if (made) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    source.resize(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(source.data()), static_cast<std::streamsize>(source.size()))) source.clear();
  }
  // The stream is in memory by now, so the file can go before any timing and on the failing path
  // too.
  unlink(path.c_str());
  if (source.empty() || source.size() % 188 != 0) {
    std::fprintf(stderr, "the stream could not be made or read\n");
    return 1;
  }
  std::printf("%zu bytes\n", source.size());
  const double ours = bench::FastestMs(kRounds, [&] { return OursMs(source); });
  const double peer = bench::FastestMs(kRounds, [&] { return PeerMs(source); });
  const bench::Table table("ms", 44);
  const double speed = bench::Ratio(peer, ours);  // how many times faster than the peer
  table.Row("300 s 1080p repaired in 1 MiB buffers", ours, peer, "libavformat mpegts read and re-write, copy",
            speed >= 2 ? "target twice the peer's speed: met" : "target twice the peer's speed: MISSED");
  // A run that failed gives -1, which is not above 0; a missed speed target alone still exits with
  // 0.
  return ours > 0 && peer > 0 ? 0 : 1;
}
