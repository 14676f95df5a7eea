/*
 * Lists the presentation time and duration of one stream's packets by demuxing it to the end.
 * TableOnlyIo sits between the demuxer and the caller's I/O: it forwards calls while the open
 * reads the tables, then, for a file that is not fragmented, answers reads with zeros so that no
 * sample data is fetched. The switch must come after the open, or the demuxer would be given
 * blanks for tables.
 */
#include "platform/codecsdk/engine/Mp4SampleTimes.h"

#include <algorithm>
#include <memory>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/Mp4Boxes.h"
#include "platform/codecsdk/engine/Mp4SampleIndex.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};
constexpr std::uint64_t kUnknownSize = UINT64_MAX;

// The external I/O record over another that, once the tables are read,
// hands out zeros for every read instead of the file's bytes.
class TableOnlyIo {
 public:
  TableOnlyIo(const ExternalIo& inner, ReadFailureCB readFailure)
      : inner_(inner), readFailure_(readFailure), record_{&Open, &OpenW, &Seek, &Read, &Close, inner.fileSize, this} {}
  // record_ carries this object's address as its context, so a copy's record would lead back to
  // the source object.
  TableOnlyIo(const TableOnlyIo&) = delete;
  TableOnlyIo& operator=(const TableOnlyIo&) = delete;

  const ExternalIo& Record() const { return record_; }
  // There is no way back: from here on the inner handle is no longer moved, and its position falls
  // behind.
  void SkipReads() { skipping_ = true; }
  // The caller's question about a read, asked of the handle it knows.
  ReadFailureCB Failures() { return {&Failed, this}; }

 private:
  struct Handle {
    void* inner = nullptr;
    // Kept up during real reads too, so that the zeros start from the right place.
    std::uint64_t position = 0;
  };

  static TableOnlyIo& Of(void* context) { return *static_cast<TableOnlyIo*>(context); }

  template <typename Path, typename OpenInner>
  static HRESULT OpenWith(void* context, Path path, void** handle, OpenInner open) {
    auto opened = std::make_unique<Handle>();
    const HRESULT hr = open(Of(context).inner_.context, path, &opened->inner);
    // The unique_ptr frees the new handle here, and the caller's is left as it was.
    if (FAILED(hr)) return hr;
    *handle = opened.release();
    return S_OK;
  }
  static HRESULT Open(void* context, const char* path, void** handle) {
    return OpenWith(context, path, handle, Of(context).inner_.open);
  }
  static HRESULT OpenW(void* context, const wchar_t* path, void** handle) {
    return OpenWith(context, path, handle, Of(context).inner_.openW);
  }
  static std::uint32_t Seek(void* context, void* handle, std::uint64_t position) {
    TableOnlyIo& io = Of(context);
    auto& file = *static_cast<Handle*>(handle);
    file.position = position;
    return io.skipping_ ? 0 : io.inner_.seek(io.inner_.context, file.inner, position);
  }
  static std::uint32_t Read(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count) {
    TableOnlyIo& io = Of(context);
    auto& file = *static_cast<Handle*>(handle);
    if (!io.skipping_) {
      // A cancelled read answers a count too; the position only bounds the zeros.
      const std::uint32_t got = io.inner_.read(io.inner_.context, file.inner, buffer, count);
      file.position += got;
      return got;
    }
    // The zeros end where the file would: with 1000 bytes, position 900 and count 256, 100 are
    // given and the next read gives 0. A position past the end also gives 0 instead of wrapping
    // around.
    std::uint64_t left = count;
    if (io.inner_.fileSize != kUnknownSize)
      left =
          io.inner_.fileSize > file.position ? std::min<std::uint64_t>(count, io.inner_.fileSize - file.position) : 0;
    std::fill_n(buffer, left, std::uint8_t{0});
    file.position += left;
    return static_cast<std::uint32_t>(left);
  }
  static int Failed(void* context, void* handle) {
    const TableOnlyIo& io = Of(context);
    // Once reads are skipped, a short count is the file's end and not a failure.
    if (io.skipping_ || !io.readFailure_.failed) return 0;
    return io.readFailure_.failed(io.readFailure_.opaque, static_cast<Handle*>(handle)->inner);
  }
  static void Close(void* context, void** handle) {
    auto* file = static_cast<Handle*>(*handle);
    if (file->inner) Of(context).inner_.close(Of(context).inner_.context, &file->inner);
    delete file;
    *handle = nullptr;
  }

  // Held by reference, so the caller's record must outlive this object.
  const ExternalIo& inner_;
  const ReadFailureCB readFailure_;
  const ExternalIo record_;
  bool skipping_ = false;
};

}  // namespace

HRESULT ReadMp4SampleTimes(const ExternalIo& io, const wchar_t* path, std::int32_t stream, AVIOInterruptCB interrupt,
                           ReadFailureCB readFailure, std::vector<Mp4SampleTime>& out) {
  return GuardResult([&] {
    const bool fragmented = ReadMp4BoxFacts(io, path).fragmented;
    // Declared before input and so destroyed after it, because input works through this object's
    // record.
    TableOnlyIo tables(io, readFailure);
    std::unique_ptr<ExternalIoInput> input;
    HRESULT hr = ExternalIoInput::Open(tables.Record(), path, kMp4Formats, interrupt, tables.Failures(), input);
    if (FAILED(hr)) return hr;
    AVFormatContext* format = input->Format();
    if (stream < 0 || static_cast<unsigned>(stream) >= format->nb_streams) return E_INVALIDARG;
    for (unsigned i = 0; i < format->nb_streams; ++i)
      format->streams[i]->discard = i == static_cast<unsigned>(stream) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // With every table read at the open, no later read needs the file; the
    // samples are then blanks, which no codec parser is to be handed.
    if (!fragmented) {
      tables.SkipReads();
      format->flags |= AVFMT_FLAG_NOPARSE;
    }
    const AVStream& found = *format->streams[stream];
    const std::int64_t shift = Mp4TimeShift(*format);
    // In a 1/90000 time base, 3000 units become 900,000 ticks.
    const auto ticks = [&](std::int64_t time) { return av_rescale_q(time, found.time_base, kTicks27MHz); };
    AvPacketPtr packet(av_packet_alloc());
    if (!packet) return E_OUTOFMEMORY;
    std::vector<Mp4SampleTime> times;
    for (;;) {
      const int read = av_read_frame(format, packet.get());
      if (read == AVERROR_EOF) break;
      if (read == AVERROR_EXIT) return E_ABORT;
      if (read < 0) return E_FAIL;
      // The packet's discard flag is not consulted, so pictures hidden by an edit list keep their
      // place in the result.
      if (packet->stream_index == stream) {
        // A missing time must stay AV_NOPTS_VALUE; adding the shift would turn it into an
        // ordinary-looking number. Durations are lengths and take no shift.
        const std::int64_t pts = packet->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ticks(packet->pts) + shift;
        times.push_back({pts, ticks(packet->duration)});
      }
      av_packet_unref(packet.get());
    }
    // Assigned only after the whole stream was read, so a failure leaves out as it was.
    out = std::move(times);
    return S_OK;
  });
}

}  // namespace platform::codecsdk
