/*
 * Reads a media file through FFmpeg and serves each audio or video stream as decoded samples,
 * pictures in NV12 and sound in 16-bit PCM. Open builds one Output per stream, all unselected, so
 * a caller picks streams and perhaps a sound format before asking for samples. GetNextSample then
 * pulls packets from the one shared demuxer through ReadPacketFor, which passes each to its own
 * stream's decoder and queues the results. SetRange moves that shared position, so it resets every
 * selected stream. Times at the interface are in 100 ns units; the demuxer's are in each stream's
 * time base.
 */
#include "platform/wmf/SyncReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/wmf/StreamDecoder.h"

namespace platform::wmf {

namespace {

constexpr DWORD kOutputRate = 48000;
constexpr WORD kOutputChannels = 2;

// Two bytes per sample give the derived fields: 48000 Hz stereo has a block of 4 bytes and 192000
// bytes per second.
WAVEFORMATEX PcmFormat(DWORD rate, WORD channels) {
  const WORD blockAlign = static_cast<WORD>(channels * 2);
  return WAVEFORMATEX{1, channels, rate, rate * blockAlign, blockAlign, 16, 0};
}

// FFmpeg's rate is a signed 64-bit number with 0 for unknown; a plain cast would wrap large
// values, so they stop at the DWORD maximum.
DWORD ClampedBitrate(std::int64_t bitrate) {
  return bitrate <= 0 ? 0 : bitrate > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(bitrate);
}

// Describes the stream as it is stored, before decoding. Open passes only video and audio streams,
// so the else branch is always sound. GetOutputFormat later starts from the video form of this and
// relies on videoInfo being set.
WM_MEDIA_TYPE CompressedType(const AVStream& stream) {
  const AVCodecParameters& parameters = *stream.codecpar;
  WM_MEDIA_TYPE type{};
  if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
    type.majortype = WMMEDIATYPE_Video;
    type.subtype = FourCCSubtype(parameters.codec_tag);
    type.formattype = WMFORMAT_VideoInfo;
    VIDEOINFOHEADER header{};
    header.rcSource = {0, 0, parameters.width, parameters.height};
    header.rcTarget = header.rcSource;
    header.dwBitRate = ClampedBitrate(parameters.bit_rate);
    // Files that carry no frame time get the demuxer's estimate from the
    // packet times, which sees far more pictures than a probe would.
    const AVRational rate = stream.avg_frame_rate;
    // A picture's length is the inverse of the rate, rounded to the nearest unit: 30000/1001
    // pictures per second give 333667. An unknown rate leaves the field 0 and avoids a division by
    // zero.
    if (rate.num > 0 && rate.den > 0) header.AvgTimePerFrame = av_rescale(10'000'000, rate.den, rate.num);
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = parameters.width;
    header.bmiHeader.biHeight = parameters.height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = static_cast<WORD>(parameters.bits_per_coded_sample);
    header.bmiHeader.biCompression = parameters.codec_tag;
    type.videoInfo = header;
  } else {
    type.majortype = WMMEDIATYPE_Audio;
    type.subtype = FourCCSubtype(parameters.codec_tag);
    type.formattype = WMFORMAT_WaveFormatEx;
    WAVEFORMATEX format{};
    format.wFormatTag = static_cast<WORD>(parameters.codec_tag);
    format.nChannels = static_cast<WORD>(parameters.ch_layout.nb_channels);
    format.nSamplesPerSec = static_cast<DWORD>(parameters.sample_rate);
    // FFmpeg counts bits per second, this field bytes.
    format.nAvgBytesPerSec = ClampedBitrate(parameters.bit_rate / 8);
    format.nBlockAlign = static_cast<WORD>(parameters.block_align);
    format.wBitsPerSample = static_cast<WORD>(parameters.bits_per_coded_sample);
    type.waveFormat = format;
  }
  return type;
}

WM_MEDIA_TYPE PcmType(const WAVEFORMATEX& format) {
  return WM_MEDIA_TYPE{WMMEDIATYPE_Audio, WMMEDIASUBTYPE_PCM, WMFORMAT_WaveFormatEx, std::nullopt, format};
}

// The first time stamp, in the stream's time base. AV_NOPTS_VALUE is a huge negative number that
// would ruin the sound decoder's timing arithmetic, so 0 stands in for it.
std::int64_t Origin(const AVStream& stream) { return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time; }

// Compares only the four independent fields. The block size and byte rate follow from them, so a
// caller's values there don't affect the match.
bool SamePcm(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
         a.wBitsPerSample == b.wBitsPerSample;
}

// With a null out only the type and size are reported, so a caller can ask for the size first and
// then fetch the value. On input *length is the room in out, on success the size of the value.
template <typename T>
[[nodiscard]] HRESULT CopyAttribute(T value, WMT_ATTR_DATATYPE kind, WMT_ATTR_DATATYPE* type, BYTE* out, WORD* length) {
  if (!type || !length) return E_POINTER;
  *type = kind;
  if (out) {
    if (*length < sizeof(T)) return E_INVALIDARG;
    std::memcpy(out, &value, sizeof(T));
  }
  *length = sizeof(T);
  return S_OK;
}

}  // namespace

// Everything kept for one stream. The stream pointer belongs to the format context inside input_,
// so an Output must not be used after input_ is gone. The decoder is made on the first packet and
// dropped whenever the selection or PCM format changes. The ready queue holds samples decoded but
// not yet asked for, and ended is set once the demuxer has no more packets.
struct SyncReader::Output {
  AVStream* stream;
  StreamConfig config;
  std::vector<WAVEFORMATEX> offered;  // audio outputs only
  WAVEFORMATEX pcm{};
  bool selected = false;
  bool ended = false;
  std::unique_ptr<StreamDecoder> decoder;
  std::deque<OutputSample> ready;
};

SyncReader::SyncReader() = default;
SyncReader::~SyncReader() = default;

HRESULT WMCreateSyncReader(std::unique_ptr<SyncReader>& out) {
  return GuardResult([&] {
    out = std::make_unique<SyncReader>();
    return S_OK;
  });
}

HRESULT SyncReader::Open(const wchar_t* path, const ByteSource& bytes) {
  if (!path || !bytes.io) return E_POINTER;
  return GuardResult([&] {
    // Opening again starts from nothing: old outputs point into the old format context.
    Close();
    HRESULT hr =
        codecsdk::ExternalIoInput::Open(*bytes.io, path, kAsfFormats, bytes.interrupt, bytes.readFailure, input_);
    if (FAILED(hr)) return hr;
    AVFormatContext* format = input_->Format();
    // The packet times give the frame rate a file without frame times
    // lacks; a file too damaged for that still opens on its header.
    avformat_find_stream_info(format, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      AVStream* stream = format->streams[i];
      // The demuxer drops packets of discarded streams. This matches selected being false, and
      // SetStreamsSelected changes both together.
      stream->discard = AVDISCARD_ALL;
      const AVMediaType kind = stream->codecpar->codec_type;
      // Other kinds of stream get no Output, so an output's index can differ from its FFmpeg
      // stream index.
      if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO) continue;
      auto output = std::make_unique<Output>();
      output->stream = stream;
      output->config = {kind == AVMEDIA_TYPE_VIDEO ? WMMEDIATYPE_Video : WMMEDIATYPE_Audio,
                        static_cast<WORD>(stream->id), CompressedType(*stream)};
      if (kind == AVMEDIA_TYPE_AUDIO) {
        const AVCodecParameters& parameters = *stream->codecpar;
        const int channels = parameters.ch_layout.nb_channels;
        // The stream's own rate and channels come first and are the default. A 44100 Hz stereo
        // stream offers that and 48000 Hz stereo; a 48000 Hz stereo one offers a single format;
        // one with six channels offers only 48000 Hz stereo, since the sound decoder makes no more
        // than two channels.
        if (parameters.sample_rate > 0 && (channels == 1 || channels == 2))
          output->offered.push_back(PcmFormat(static_cast<DWORD>(parameters.sample_rate), static_cast<WORD>(channels)));
        const WAVEFORMATEX common = PcmFormat(kOutputRate, kOutputChannels);
        if (output->offered.empty() || !SamePcm(output->offered.front(), common)) output->offered.push_back(common);
        output->pcm = output->offered.front();
      }
      outputs_.push_back(std::move(output));
    }
    if (outputs_.empty()) {
      Close();
      return E_FAIL;
    }
    // The scan reads the whole file, so it runs only when no stream states a duration.
    if (Duration() == 0) measuredDuration_ = MeasureDuration();
    return S_OK;
  });
}

QWORD SyncReader::MeasureDuration() {
  // A file whose writer never finished (a recording cut short by a crash)
  // has no duration the demuxer trusts: it lasts as far as its packets go.
  struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  };
  const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!packet) return 0;
  AVFormatContext* format = input_->Format();
  std::int64_t end = 0;
  // Open has set the streams to be discarded, and without this the loop would see no packets of
  // theirs. They are discarded again afterwards, as nothing is selected yet.
  for (const auto& output : outputs_) output->stream->discard = AVDISCARD_DEFAULT;
  while (av_read_frame(format, packet.get()) >= 0) {
    const AVStream& stream = *format->streams[packet->stream_index];
    // The decoding time stands in when a packet has no presentation time. With a time base of
    // 1/1000, a packet at 5000 lasting 40 ends at 50,400,000 units. The maximum is kept because
    // streams interleave and the last packet need not end last.
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp != AV_NOPTS_VALUE && stamp >= 0)
      end = std::max(end, av_rescale_q(stamp + std::max<std::int64_t>(packet->duration, 0), stream.time_base,
                                       AVRational{1, 10'000'000}));
    av_packet_unref(packet.get());
  }
  for (const auto& output : outputs_) output->stream->discard = AVDISCARD_ALL;
  // The scan has used up the file; without going back, the first read would find the end.
  av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
  return static_cast<QWORD>(end);
}

// The outputs go before the input that owns the streams they point to. Clearing the measured
// duration matters too, as Duration prefers it and would report the previous file's length.
HRESULT SyncReader::Close() {
  measuredDuration_ = 0;
  outputs_.clear();
  input_.reset();
  return S_OK;
}

HRESULT SyncReader::GetAttributeByName(WORD* stream, const wchar_t* name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                       WORD* length) const {
  if (!stream || !name) return E_POINTER;
  // Only attributes of the file as a whole, stream number 0, are answered.
  if (!input_ || *stream != 0) return ASF_E_NOTFOUND;
  const std::wstring_view wanted(name);
  if (wanted == g_wszWMDuration) {
    return CopyAttribute(Duration(), WMT_TYPE_QWORD, type, value, length);
  }
  if (wanted == g_wszAspectRatioX || wanted == g_wszAspectRatioY) {
    // The first video stream decides, even when its ratio is unset, in which case the attribute
    // counts as absent.
    for (const auto& output : outputs_) {
      if (output->config.streamType != WMMEDIATYPE_Video) continue;
      const AVRational aspect = output->stream->sample_aspect_ratio;
      if (aspect.num <= 0 || aspect.den <= 0) return ASF_E_NOTFOUND;
      const DWORD term = static_cast<DWORD>(wanted == g_wszAspectRatioX ? aspect.num : aspect.den);
      return CopyAttribute(term, WMT_TYPE_DWORD, type, value, length);
    }
  }
  return ASF_E_NOTFOUND;
}

QWORD SyncReader::Duration() const {
  // The file's play duration less its preroll, as the demuxer gives each
  // stream.
  if (measuredDuration_ != 0) return measuredDuration_;
  std::int64_t longest = 0;
  for (const auto& output : outputs_) {
    const AVStream& stream = *output->stream;
    if (stream.duration > 0)
      longest = std::max(longest, av_rescale_q(stream.duration, stream.time_base, AVRational{1, 10'000'000}));
  }
  return static_cast<QWORD>(longest);
}

HRESULT SyncReader::GetStreamCount(DWORD* count) const {
  return platform::WriteOut(count, static_cast<DWORD>(outputs_.size()));
}

HRESULT SyncReader::GetStream(DWORD index, StreamConfig* config) const {
  if (!config) return E_POINTER;
  const Output* output = FindOutput(index);
  if (!output) return E_INVALIDARG;
  *config = output->config;
  return S_OK;
}

// Takes a position in outputs_, counted from 0, while FindStream takes the number the file gives
// the stream. The two aren't interchangeable. Both return null when nothing matches.
SyncReader::Output* SyncReader::FindOutput(DWORD output) const {
  return output < outputs_.size() ? outputs_[output].get() : nullptr;
}

SyncReader::Output* SyncReader::FindStream(WORD streamNumber) const {
  for (const auto& output : outputs_)
    if (output->config.streamNumber == streamNumber) return output.get();
  return nullptr;
}

// Entries apply in order, so those before an unknown stream number stay applied.
HRESULT SyncReader::SetStreamsSelected(WORD count, const WORD* streamNumbers, const WMT_STREAM_SELECTION* selections) {
  if (!streamNumbers || !selections) return E_POINTER;
  for (WORD i = 0; i < count; ++i) {
    Output* output = FindStream(streamNumbers[i]);
    if (!output) return E_INVALIDARG;
    output->selected = selections[i] != WMT_OFF;
    output->stream->discard = output->selected ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // A changed selection starts with a fresh decoder, so nothing decoded or held earlier turns up
    // among later samples.
    output->decoder.reset();
    output->ready.clear();
  }
  return S_OK;
}

// Accepts one setting of the right type and size; its value is not read and changes nothing.
HRESULT SyncReader::SetOutputSetting(DWORD output, const wchar_t* name, WMT_ATTR_DATATYPE type, const BYTE*,
                                     WORD length) {
  if (!name) return E_POINTER;
  if (!FindOutput(output)) return E_INVALIDARG;
  if (std::wstring_view(name) != g_wszAllowInterlacedOutput || type != WMT_TYPE_BOOL || length != sizeof(BOOL))
    return NS_E_INVALID_REQUEST;
  return S_OK;
}

HRESULT SyncReader::GetOutputCount(DWORD* count) const { return GetStreamCount(count); }

HRESULT SyncReader::GetOutputFormatCount(DWORD output, DWORD* count) const {
  if (!count) return E_POINTER;
  const Output* found = FindOutput(output);
  if (!found) return E_INVALIDARG;
  *count = found->config.streamType == WMMEDIATYPE_Video ? 1 : static_cast<DWORD>(found->offered.size());
  return S_OK;
}

HRESULT SyncReader::GetOutputFormat(DWORD output, DWORD format, WM_MEDIA_TYPE* type) const {
  if (!type) return E_POINTER;
  const Output* found = FindOutput(output);
  if (!found) return E_INVALIDARG;
  // Video has a single format: the stored type with its size and frame time kept and the pixel
  // layout replaced. NV12 takes 12 bits per pixel, 8 for brightness and 4 for a colour pair shared
  // by four pixels.
  if (found->config.streamType == WMMEDIATYPE_Video) {
    if (format != 0) return E_INVALIDARG;
    *type = found->config.mediaType;
    type->subtype = WMMEDIASUBTYPE_NV12;
    VIDEOINFOHEADER& header = *type->videoInfo;
    header.bmiHeader.biCompression = 0x3231564E;  // "NV12"
    header.bmiHeader.biBitCount = 12;
    return S_OK;
  }
  if (format >= found->offered.size()) return E_INVALIDARG;
  *type = PcmType(found->offered[format]);
  return S_OK;
}

HRESULT SyncReader::SetOutputProps(DWORD output, const WM_MEDIA_TYPE& type) {
  Output* found = FindOutput(output);
  if (!found) return E_INVALIDARG;
  if (found->config.streamType == WMMEDIATYPE_Video)
    return type.subtype == WMMEDIASUBTYPE_NV12 ? S_OK : NS_E_INVALID_REQUEST;
  if (type.formattype != WMFORMAT_WaveFormatEx || !type.waveFormat) return NS_E_INVALID_REQUEST;
  for (const WAVEFORMATEX& offered : found->offered) {
    if (SamePcm(offered, *type.waveFormat)) {
      found->pcm = offered;
      // The decoder was built for the earlier format, and queued samples are in it too. The next
      // packet makes a decoder for the new one.
      found->decoder.reset();
      found->ready.clear();
      return S_OK;
    }
  }
  return NS_E_INVALID_REQUEST;
}

// Moves reading to start; the length argument is not used. Every selected output forgets its
// samples, its end mark and its decoder's state, because the seek moves the one demuxer they
// share.
HRESULT SyncReader::SetRange(QWORD start, LONGLONG) {
  if (!input_) return NS_E_INVALID_REQUEST;
  Output* first = nullptr;
  for (const auto& output : outputs_) {
    if (!output->selected) continue;
    if (!first) first = output.get();
    output->ready.clear();
    output->ended = false;
    if (output->decoder) output->decoder->Reset();
  }
  if (!first) return NS_E_INVALID_REQUEST;
  const AVRational timeBase = first->stream->time_base;
  // Capping start keeps the signed cast from turning negative. In a time base of 1/1000, a start
  // of 15,000,000 becomes 1500.
  const std::int64_t target =
      av_rescale_q(static_cast<std::int64_t>(std::min<QWORD>(start, INT64_MAX)), AVRational{1, 10'000'000}, timeBase);
  // Seeks to a key frame at or before the target so decoding can begin there; samples may
  // therefore start earlier than asked. If that fails, any frame will do.
  if (av_seek_frame(input_->Format(), first->stream->index, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(input_->Format(), first->stream->index, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return NS_E_INVALID_REQUEST;
  return S_OK;
}

// Reads until the wanted stream has a sample or has ended. Packets of other selected streams met
// on the way are decoded into their own queues, since the demuxer won't return them again. One
// packet may yield no sample, hence the loop.
HRESULT SyncReader::ReadPacketFor(Output& wanted) {
  struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  };
  const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!packet) return E_OUTOFMEMORY;
  while (wanted.ready.empty() && !wanted.ended) {
    if (av_read_frame(input_->Format(), packet.get()) < 0) {
      // The end, or a file that cannot be read on: the decoders hand out
      // what they hold.
      for (const auto& output : outputs_) {
        if (!output->selected || output->ended) continue;
        // Set before the decoder is drained, so that a failure there does not lead to a second
        // drain on the next call.
        output->ended = true;
        if (output->decoder) {
          const HRESULT hr = output->decoder->Decode(nullptr, output->ready);
          if (FAILED(hr)) return hr;
        }
      }
      return S_OK;
    }
    Output* owner = nullptr;
    for (const auto& output : outputs_)
      if (output->stream->index == packet->stream_index) owner = output.get();
    if (owner && owner->selected && !owner->ended) {
      HRESULT hr = S_OK;
      // Made this late, the decoder picks up the PCM format chosen by then.
      if (!owner->decoder) {
        const AVCodecParameters& parameters = *owner->stream->codecpar;
        const AVRational timeBase = owner->stream->time_base;
        hr = owner->config.streamType == WMMEDIATYPE_Video
                 ? CreatePictureDecoder(parameters, timeBase, owner->decoder)
                 : CreateSoundDecoder(parameters, timeBase, Origin(*owner->stream), owner->pcm, owner->decoder);
      }
      if (SUCCEEDED(hr)) hr = owner->decoder->Decode(packet.get(), owner->ready);
      if (FAILED(hr)) {
        av_packet_unref(packet.get());
        return hr;
      }
    }
    // Releases the packet's data before the same packet is filled again.
    av_packet_unref(packet.get());
  }
  return S_OK;
}

HRESULT SyncReader::GetNextSample(WORD streamNumber, std::shared_ptr<NssBuffer>* sample, QWORD* time, QWORD* duration) {
  if (!sample || !time) return E_POINTER;
  return GuardResult([&] {
    Output* output = FindStream(streamNumber);
    if (!input_ || !output || !output->selected) return NS_E_INVALID_REQUEST;
    const HRESULT hr = ReadPacketFor(*output);
    if (FAILED(hr)) return hr;
    // ReadPacketFor succeeds with an empty queue only when the stream has ended. Samples left
    // after the end are still handed out one per call before this is reported.
    if (output->ready.empty()) return NS_E_NO_MORE_SAMPLES;
    OutputSample& next = output->ready.front();
    *sample = std::move(next.buffer);
    *time = next.time < 0 ? 0 : static_cast<QWORD>(next.time);
    if (duration) *duration = next.duration < 0 ? 0 : static_cast<QWORD>(next.duration);
    // The buffer has been moved out to the caller, so the entry left behind must go.
    output->ready.pop_front();
    return S_OK;
  });
}

}  // namespace platform::wmf
