#include "platform/codecsdk/Mpeg2StreamParser.h"

#include <cstdlib>
#include <new>

#include "platform/codecsdk/ImportPacketTable.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};
constexpr int kHdmvHeaderBytes = 4;
// A search by time stamp starts 1, 4, 16, 64 and 256 seconds before the
// target (a seek to the target itself may land after its key picture),
// then at the start of the file.
constexpr int kTimeSearchSteps = 5;
constexpr int kStartCodeSlack = 1;

}  // namespace

Mpeg2StreamParser::Mpeg2StreamParser(Source source, std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader,
                                     AVPacket* packet)
    : source_(std::move(source)), index_(std::move(index)), hdmvHeader_(hdmvHeader), packet_(packet) {}

Mpeg2StreamParser::~Mpeg2StreamParser() { av_packet_free(&packet_); }

HRESULT Mpeg2StreamParser::OpenInput(const Source& source, std::unique_ptr<ExternalIoInput>& input, int* stream) {
  HRESULT hr = ExternalIoInput::Open(source.io, source.path.c_str(), Mpeg2Demux::kFormats, source.interrupt,
                                     source.readFailure, input);
  if (FAILED(hr)) return hr;
  AVFormatContext* format = input->Format();
  // The streams must be numbered as the demuxer's open numbered them.
  if (avformat_find_stream_info(format, nullptr) < 0) return E_FAIL;
  *stream = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const bool kept = format->streams[i]->id == source.keep && *stream < 0;
    if (kept) *stream = static_cast<int>(i);
    format->streams[i]->discard = kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  if (*stream < 0) return E_INVALIDARG;
  // From the first packet, as finding the stream information read ahead.
  return av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0 ? E_FAIL : S_OK;
}

HRESULT Mpeg2StreamParser::Open(const ExternalIo& io, const wchar_t* path, int keep,
                                std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader,
                                AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                std::unique_ptr<Mpeg2StreamParser>& out) {
  return GuardResult([&] {
    Source source{io, path, keep, interrupt, readFailure};
    std::unique_ptr<ExternalIoInput> input;
    int stream = -1;
    const HRESULT hr = OpenInput(source, input, &stream);
    if (FAILED(hr)) return hr;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return E_OUTOFMEMORY;
    std::unique_ptr<Mpeg2StreamParser> parser(
        new (std::nothrow) Mpeg2StreamParser(std::move(source), std::move(index), hdmvHeader, packet));
    if (!parser) {
      av_packet_free(&packet);
      return E_OUTOFMEMORY;
    }
    parser->input_ = std::move(input);
    parser->stream_ = stream;
    out = std::move(parser);
    return S_OK;
  });
}

void Mpeg2StreamParser::Sleep() {
  av_packet_unref(packet_);
  pending_ = false;
  current_ = -1;
  input_.reset();
}

void* Mpeg2StreamParser::ReadHandle() const { return input_ ? input_->ReadHandle() : nullptr; }

HRESULT Mpeg2StreamParser::EnsureInput() {
  if (input_) return S_OK;
  return GuardResult([&] {
    std::unique_ptr<ExternalIoInput> input;
    int stream = -1;
    const HRESULT hr = OpenInput(source_, input, &stream);
    if (FAILED(hr)) return hr;
    input_ = std::move(input);
    stream_ = stream;
    return S_OK;
  });
}

std::int64_t Mpeg2StreamParser::Ticks(std::int64_t time) const {
  return time == AV_NOPTS_VALUE ? -1 : av_rescale_q(time, input_->Format()->streams[stream_]->time_base, kTicks27MHz);
}

std::int64_t Mpeg2StreamParser::Native(std::int64_t ticks) const {
  return av_rescale_q(ticks, kTicks27MHz, input_->Format()->streams[stream_]->time_base);
}

HRESULT Mpeg2StreamParser::ReadSample(Mpeg2Sample& sample) {
  const HRESULT opened = EnsureInput();
  if (FAILED(opened)) return opened;
  if (!pending_) {
    const int read = ReadStreamPacket(input_->Format(), stream_, packet_);
    if (read == AVERROR_EOF) return S_FALSE;
    if (read == AVERROR_EXIT) return E_ABORT;
    if (read < 0) return E_FAIL;
    if (index_) current_ = index_->Matches(current_ + 1, *packet_) ? current_ + 1 : index_->Identify(*packet_);
  }
  pending_ = false;
  std::int64_t time = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
  // The index knows the times the stream leaves out.
  if (index_ && current_ >= 0) time = index_->Packets()[static_cast<std::size_t>(current_)].pts;
  const int skip = hdmvHeader_ ? kHdmvHeaderBytes : 0;
  if (packet_->size < skip) return E_FAIL;
  sample = {packet_->data + skip, static_cast<std::uint32_t>(packet_->size - skip), Ticks(time),
            (packet_->flags & AV_PKT_FLAG_KEY) != 0, packet_->pos};
  return S_OK;
}

HRESULT Mpeg2StreamParser::Seek(std::int64_t target, bool video, std::int64_t* reference) {
  if (!reference) return E_POINTER;
  const HRESULT opened = EnsureInput();
  if (FAILED(opened)) return opened;
  pending_ = false;
  current_ = -1;
  return index_ ? SeekByIndex(target, video, reference) : SeekByTime(target, video, reference);
}

HRESULT Mpeg2StreamParser::KeyTime(std::int64_t target, std::int64_t* reference) const {
  if (!reference) return E_POINTER;
  if (!index_ || !input_) return S_FALSE;
  const std::int32_t found = IndexEntryFor(target, true);
  if (found < 0) return E_FAIL;
  *reference = Ticks(index_->Packets()[static_cast<std::size_t>(found)].pts);
  return S_OK;
}

std::int32_t Mpeg2StreamParser::IndexEntryFor(std::int64_t target, bool video) const {
  const std::int64_t aim = Native(target);
  const std::vector<ImportPacketMark>& packets = index_->Packets();
  // A picture shown before its key picture (an open group's leading
  // picture) needs the key picture before that one.
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < index_->Count(); ++i) {
    const ImportPacketMark& mark = packets[static_cast<std::size_t>(i)];
    if (video && !mark.key) continue;
    if (mark.pts <= aim) {
      found = i;
    } else if (found < 0 && video) {
      // The target lies before the first key picture: decoding can only
      // start there.
      return i;
    }
  }
  return found;
}

bool Mpeg2StreamParser::ReadFromPosition(std::int32_t entry) {
  const std::int64_t position = index_->Packets()[static_cast<std::size_t>(entry)].position;
  AVFormatContext* format = input_->Format();
  if (position < 0 || av_seek_frame(format, -1, position, AVSEEK_FLAG_BYTE) < 0) return false;
  // The tail of a packet cut by the pack the entry starts in may come
  // first; a packet from a later position means the entry was missed.
  while (ReadStreamPacket(format, stream_, packet_) == 0 && packet_->pos <= position) {
    if (index_->Matches(entry, *packet_)) return true;
  }
  return false;
}

HRESULT Mpeg2StreamParser::SeekByIndex(std::int64_t target, bool video, std::int64_t* reference) {
  const std::int32_t found = IndexEntryFor(target, video);
  if (found < 0) return E_FAIL;
  // Straight to the packet's bytes, as the index knows them; a search by
  // time stamp when the file disagrees.
  if (!ReadFromPosition(found) &&
      !ReadToPacket(input_->Format(), stream_, input_->Format()->streams[stream_]->time_base, *index_, found, false,
                    packet_)) {
    return E_FAIL;
  }
  current_ = found;
  pending_ = true;
  *reference = Ticks(index_->Packets()[static_cast<std::size_t>(found)].pts);
  return S_OK;
}

HRESULT Mpeg2StreamParser::SeekByTime(std::int64_t target, bool video, std::int64_t* reference) {
  AVFormatContext* format = input_->Format();
  const std::int64_t aim = Native(target);
  const std::int64_t second = av_rescale_q(1, {1, 1}, format->streams[stream_]->time_base);
  // Further back each time no packet to start from was found.
  for (int step = 0; step <= kTimeSearchSteps; ++step) {
    const bool fromStart = step == kTimeSearchSteps;
    const std::int64_t from = aim - (second << (2 * step));
    if (fromStart || av_seek_frame(format, stream_, from, AVSEEK_FLAG_BACKWARD) < 0) {
      if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0) return E_FAIL;
    }
    // The last packet decoding can start from that is shown at or before
    // the target. None decoded after the target is shown before it.
    bool found = false;
    std::int64_t position = -1;
    std::int64_t time = AV_NOPTS_VALUE;
    int size = 0;
    int read = 0;
    while ((read = ReadStreamPacket(format, stream_, packet_)) == 0) {
      const std::int64_t decoded = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
      if (decoded != AV_NOPTS_VALUE && decoded > aim) break;
      if ((video && !(packet_->flags & AV_PKT_FLAG_KEY)) || packet_->pts == AV_NOPTS_VALUE || packet_->pts > aim ||
          packet_->pos < 0) {
        continue;
      }
      found = true;
      position = packet_->pos;
      time = packet_->pts;
      size = packet_->size;
    }
    if (read == AVERROR_EXIT) return E_ABORT;
    if (!found) {
      if (fromStart) return E_FAIL;
      continue;
    }
    // Back to that packet: a demuxer may first hand out the tail of a cut
    // packet, told apart by its time and size. The parser may give a start
    // code's leading zero byte to either picture, so sizes may differ by it.
    if (av_seek_frame(format, -1, position, AVSEEK_FLAG_BYTE) < 0) return E_FAIL;
    while (ReadStreamPacket(format, stream_, packet_) == 0) {
      if (packet_->pos > position) break;
      if (packet_->pts == time && std::abs(packet_->size - size) <= kStartCodeSlack) {
        pending_ = true;
        *reference = Ticks(time);
        return S_OK;
      }
    }
    return E_FAIL;
  }
  return E_FAIL;
}

}  // namespace platform::codecsdk
