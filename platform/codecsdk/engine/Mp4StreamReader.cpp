#include "platform/codecsdk/engine/Mp4StreamReader.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/codecsdk/engine/AdtsProgramConfig.h"
#include "platform/codecsdk/engine/Mp4LengthPrefixed.h"
#include "platform/codecsdk/engine/Mp4SampleIndex.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};
constexpr std::size_t kAdtsHeaderBytes = 7;
// The largest frame an ADTS header can state, header included.
constexpr std::size_t kAdtsMaxFrame = (1u << 13) - 1;

}  // namespace

Mp4StreamReader::Mp4StreamReader(std::shared_ptr<Mp4SharedInput> input, AVStream* stream, AVPacket* packet,
                                 std::int64_t shift)
    : input_(std::move(input)), stream_(stream), packet_(packet), shift_(shift) {}

Mp4StreamReader::~Mp4StreamReader() {
  av_bsf_free(&annexB_);
  av_packet_free(&packet_);
}

HRESULT Mp4StreamReader::OpenAnnexBFilter() {
  const char* name = nullptr;
  if (stream_->codecpar->codec_id == AV_CODEC_ID_H264) name = "h264_mp4toannexb";
  if (stream_->codecpar->codec_id == AV_CODEC_ID_HEVC) name = "hevc_mp4toannexb";
  if (!name) return S_OK;
  const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
  if (!filter || av_bsf_alloc(filter, &annexB_) < 0) return E_OUTOFMEMORY;
  if (avcodec_parameters_copy(annexB_->par_in, stream_->codecpar) < 0) return E_OUTOFMEMORY;
  annexB_->time_base_in = stream_->time_base;
  return av_bsf_init(annexB_) < 0 ? E_FAIL : S_OK;
}

HRESULT Mp4StreamReader::Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream, AVIOInterruptCB interrupt,
                              ReadFailureCB readFailure, std::unique_ptr<Mp4StreamReader>& out) {
  std::unique_ptr<ExternalIoInput> input;
  const HRESULT hr =
      GuardResult([&] { return ExternalIoInput::Open(io, path, kMp4Formats, interrupt, readFailure, input); });
  if (FAILED(hr)) return hr;
  return GuardResult([&] { return Open(std::make_shared<Mp4SharedInput>(std::move(input)), stream, out); });
}

HRESULT Mp4StreamReader::Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                              std::unique_ptr<Mp4StreamReader>& out) {
  return GuardResult([&] {
    if (!input) return E_INVALIDARG;
    AVFormatContext* format = input->Format();
    if (stream < 0 || static_cast<unsigned>(stream) >= format->nb_streams) return E_INVALIDARG;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return E_OUTOFMEMORY;
    std::unique_ptr<Mp4StreamReader> parser(
        new (std::nothrow) Mp4StreamReader(std::move(input), format->streams[stream], packet, Mp4TimeShift(*format)));
    if (!parser) {
      av_packet_free(&packet);
      return E_OUTOFMEMORY;
    }
    const HRESULT filtered = parser->OpenAnnexBFilter();
    if (FAILED(filtered)) return filtered;
    out = std::move(parser);
    return S_OK;
  });
}

std::int64_t Mp4StreamReader::Ticks(std::int64_t time) const {
  return time == AV_NOPTS_VALUE ? time : av_rescale_q(time, stream_->time_base, kTicks27MHz) + shift_;
}

HRESULT Mp4StreamReader::TakeInput() {
  if (!input_->TakeTurn(this, stream_->index)) return S_OK;
  AVFormatContext* format = input_->Format();
  if (lastRead_ == AV_NOPTS_VALUE) {
    if (soughtSync_ != AV_NOPTS_VALUE)
      return av_seek_frame(format, stream_->index, soughtSync_, AVSEEK_FLAG_BACKWARD) < 0 ? E_FAIL : S_OK;
    const std::int64_t first =
        avformat_index_get_entries_count(stream_) > 0 ? avformat_index_get_entry(stream_, 0)->timestamp : 0;
    return av_seek_frame(format, stream_->index, first, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0 ? E_FAIL : S_OK;
  }
  // Back to the sample read last and past it. A seek may land a few
  // samples early; one that lands late is tried again from the stream's
  // first sample.
  const std::int64_t first = avformat_index_get_entry(stream_, 0)->timestamp;
  for (const std::int64_t from : {lastRead_, first}) {
    if (av_seek_frame(format, stream_->index, from, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) return E_FAIL;
    int read = 0;
    bool late = false;
    for (;;) {
      av_packet_unref(packet_);
      read = av_read_frame(format, packet_);
      if (read < 0) break;
      if (packet_->stream_index != stream_->index) continue;
      late = packet_->dts > lastRead_;
      if (packet_->dts >= lastRead_) break;
    }
    av_packet_unref(packet_);
    if (read == AVERROR_EXIT) return E_ABORT;
    if (read == AVERROR_EOF) return S_OK;
    if (read < 0) return E_FAIL;
    if (!late) return S_OK;
  }
  return E_FAIL;
}

HRESULT Mp4StreamReader::ReadFilePacket() {
  av_packet_unref(packet_);
  for (;;) {
    const int read = av_read_frame(input_->Format(), packet_);
    if (read == AVERROR_EOF) return S_FALSE;
    if (read == AVERROR_EXIT) return E_ABORT;
    if (read < 0) return E_FAIL;
    if (packet_->stream_index == stream_->index) {
      lastRead_ = packet_->dts;
      return S_OK;
    }
    av_packet_unref(packet_);
  }
}

HRESULT Mp4StreamReader::ReadStoredPacket() {
  if (replay_.empty()) {
    const std::lock_guard hold(input_->Lock());
    const HRESULT taken = TakeInput();
    if (taken != S_OK) return taken;
    return ReadFilePacket();
  }
  av_packet_unref(packet_);
  av_packet_move_ref(packet_, replay_.front().get());
  replay_.pop_front();
  return S_OK;
}

void Mp4StreamReader::HandLengthPrefixed() {
  handsLengthPrefixed_ = annexB_ && Mp4NalLengthSize(*stream_->codecpar) == 4;
}

HRESULT Mp4StreamReader::ReadPacket() {
  lengthPrefixed_ = false;
  const HRESULT hr = ReadStoredPacket();
  if (hr != S_OK || !annexB_) return hr;
  // The filter would only exchange such a sample's lengths for start
  // codes; what it notes of it for later samples, that a picture other
  // than an IDR one came, the next IDR picture's first slice tells it
  // again.
  if (handsLengthPrefixed_ && !(packet_->flags & AV_PKT_FLAG_KEY) &&
      PassesMp4MuxerUnchanged(stream_->codecpar->codec_id, packet_->data, static_cast<std::size_t>(packet_->size))) {
    lengthPrefixed_ = true;
    return S_OK;
  }
  // One sample in, one sample out: the filter keeps nothing back.
  if (av_bsf_send_packet(annexB_, packet_) < 0 || av_bsf_receive_packet(annexB_, packet_) < 0) return E_FAIL;
  return S_OK;
}

HRESULT Mp4StreamReader::FrameAacSample(Mp4Sample& sample) {
  // AudioSpecificConfig: object type (5 bits), sampling frequency index (4),
  // channel configuration (4).
  const AVCodecParameters& codec = *stream_->codecpar;
  if (codec.extradata_size < 2) return E_FAIL;
  const std::uint8_t* config = codec.extradata;
  const int objectType = config[0] >> 3;
  const int frequencyIndex = (config[0] & 0x07) << 1 | config[1] >> 7;
  const int channels = config[1] >> 3 & 0x0F;
  // Channels the header cannot name travel in every frame, so a decoder
  // started at any frame knows them.
  if (channels == 0 && programConfig_.empty())
    programConfig_ = AdtsProgramConfig(config, static_cast<std::size_t>(codec.extradata_size));
  const std::size_t frame = kAdtsHeaderBytes + programConfig_.size() + static_cast<std::size_t>(packet_->size);
  if (frame > kAdtsMaxFrame) return E_FAIL;
  // ADTS states the profile in two bits: the main, LC, SSR and LTP types.
  const int profile = objectType >= 1 && objectType <= 4 ? objectType - 1 : 1;
  adts_.assign(frame, 0);
  adts_[0] = 0xFF;
  adts_[1] = 0xF1;  // MPEG-4, no CRC
  adts_[2] = static_cast<std::uint8_t>(profile << 6 | frequencyIndex << 2 | channels >> 2);
  adts_[3] = static_cast<std::uint8_t>((channels & 3) << 6 | frame >> 11);
  adts_[4] = static_cast<std::uint8_t>(frame >> 3 & 0xFF);
  adts_[5] = static_cast<std::uint8_t>((frame & 7) << 5 | 0x1F);
  adts_[6] = 0xFC;
  std::copy(programConfig_.begin(), programConfig_.end(), adts_.begin() + kAdtsHeaderBytes);
  std::copy_n(packet_->data, packet_->size,
              adts_.begin() + static_cast<std::ptrdiff_t>(kAdtsHeaderBytes + programConfig_.size()));
  sample.data = adts_.data();
  sample.size = static_cast<std::uint32_t>(frame);
  return S_OK;
}

HRESULT Mp4StreamReader::ReadSample(Mp4Sample& sample) {
  const HRESULT hr = ReadPacket();
  if (hr != S_OK) return hr;
  sample = {packet_->data,
            static_cast<std::uint32_t>(packet_->size),
            Ticks(packet_->pts),
            Ticks(packet_->dts),
            (packet_->flags & AV_PKT_FLAG_KEY) != 0,
            av_rescale_q(packet_->duration, stream_->time_base, kTicks27MHz),
            (packet_->flags & AV_PKT_FLAG_DISCARD) != 0,
            lengthPrefixed_};
  if (stream_->codecpar->codec_id == AV_CODEC_ID_AAC) return FrameAacSample(sample);
  return S_OK;
}

HRESULT Mp4StreamReader::Seek(double seconds, Mp4SeekResult& result) {
  const std::int64_t target =
      av_rescale_q(std::llround(seconds * kTicks27MHz.den) - shift_, kTicks27MHz, stream_->time_base);
  // FFmpeg finds the sync sample by decode time; one decoded before the
  // target may still be presented after it (the pictures before it in
  // presentation order then hang on the group before), and then the sync
  // sample before it is the one the target's picture depends on.
  std::int64_t syncSearch = target;
  replay_.clear();
  const std::lock_guard hold(input_->Lock());
  // The seek moves the input wherever another reader left it.
  input_->TakeTurn(this, stream_->index);
  for (;;) {
    if (av_seek_frame(input_->Format(), stream_->index, syncSearch, AVSEEK_FLAG_BACKWARD) < 0 ||
        ReadFilePacket() != S_OK) {
      return E_FAIL;
    }
    if (packet_->pts <= target) break;
    // A sync sample decoded right at the target is no sign of the start; a
    // seek that found none earlier than the last is.
    if (packet_->dts > syncSearch) return E_FAIL;
    syncSearch = packet_->dts - 1;
  }
  const std::int64_t reference = packet_->pts;

  // A sample is never presented before it is decoded, so no sample decoded
  // after the target can be the one shown at the target.
  // A sample that cannot be read ends the search as the file's end does:
  // the pictures before it are still there. What the search read is
  // handed out again from the sync sample on, through the Annex B filter
  // only then, while the decoder already works; a search that reads more
  // than the replay may hold seeks back instead.
  std::deque<AvPacketPtr> read;
  std::size_t readBytes = 0;
  bool keeping = true;
  std::int64_t shown = AV_NOPTS_VALUE;
  HRESULT hr = S_OK;
  while (hr == S_OK) {
    const bool pastTarget = packet_->dts > target;
    if (!pastTarget && packet_->pts <= target && (shown == AV_NOPTS_VALUE || packet_->pts > shown))
      shown = packet_->pts;
    readBytes += static_cast<std::size_t>(packet_->size);
    keeping = keeping && readBytes <= replayLimit_;
    if (keeping) {
      AvPacketPtr kept(av_packet_alloc());
      if (!kept) return E_OUTOFMEMORY;
      av_packet_move_ref(kept.get(), packet_);
      read.push_back(std::move(kept));
    } else {
      read.clear();
    }
    if (pastTarget) break;
    hr = ReadFilePacket();
  }
  if (shown == AV_NOPTS_VALUE) return E_FAIL;
  if (!keeping) {
    if (av_seek_frame(input_->Format(), stream_->index, syncSearch, AVSEEK_FLAG_BACKWARD) < 0) return E_FAIL;
    lastRead_ = AV_NOPTS_VALUE;
    soughtSync_ = syncSearch;
  }
  replay_ = std::move(read);
  result = {Ticks(reference), Ticks(shown)};
  return S_OK;
}

}  // namespace platform::codecsdk
