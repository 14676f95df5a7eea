/*
 * Reads compressed samples from a Matroska or MP4 file through FFmpeg's demuxer and presents them
 * in Media Foundation's terms, with GUID-keyed media types and 100 ns times. Opening a reader runs
 * Prepare, which chooses the video and audio streams and sets up what ReadSample later applies to
 * each packet: a bitstream filter, an ADTS header or a byte swap. Both streams share one demuxer
 * and so one position, which SetCurrentPosition moves for both. Audio times depend on counters
 * that run from packet to packet, so packets must be timed once each and in reading order.
 */
#include "platform/mf/SourceReader.h"

extern "C" {
#include <libavcodec/bsf.h>
}

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mp4Boxes.h"
#include "platform/com/Boundary.h"

namespace platform::mf {

namespace {

// The reader's time unit as an FFmpeg time base; timestamp 23 of a stream counting milliseconds
// rescales to 230,000.
constexpr AVRational k100ns{1, 10'000'000};
constexpr std::size_t kAdtsHeaderBytes = 7;
// The ADTS length field has 13 bits and counts the header too, so the largest payload is 8191 - 7
// = 8184 bytes.
constexpr std::size_t kAdtsMaxFrameBytes = 0x1FFF;

// Whether a time (AV_TIME_BASE units) lies at or before the first key frame
// the demuxer knows of its default stream.
[[nodiscard]] bool AtOrBeforeFirstKeyFrame(AVFormatContext& format, std::int64_t time) {
  const int index = av_find_default_stream_index(&format);
  // No default stream, like an empty index below, gives false, which sends SetCurrentPosition on
  // to try a real seek.
  if (index < 0) return false;
  AVStream* stream = format.streams[index];
  const AVIndexEntry* first = avformat_index_get_entry(stream, 0);
  // Index timestamps are in the stream's own time base, so the time is converted before the
  // comparison.
  return first && av_rescale_q(time, AV_TIME_BASE_Q, stream->time_base) <= first->timestamp;
}

struct PacketFree {
  // av_packet_free also drops the packet's reference to its data, and it nulls only this local
  // copy of the pointer.
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// An unknown codec still gets a subtype, the one made from FourCC 0, so the stream can be
// described rather than refused.
GUID VideoSubtype(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_H264:
      return MFVideoFormat_H264;
    case AV_CODEC_ID_HEVC:
      return MFVideoFormat_HEVC;
    case AV_CODEC_ID_VP8:
      return MFVideoFormat_VP80;
    case AV_CODEC_ID_VP9:
      return MFVideoFormat_VP90;
    case AV_CODEC_ID_AV1:
      return MFVideoFormat_AV1;
    case AV_CODEC_ID_MPEG4:
      return MFVideoFormat_MP4V;
    case AV_CODEC_ID_MJPEG:
      return MFVideoFormat_MJPG;
    default:
      return FourCCSubtype(0);
  }
}

GUID AudioSubtype(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_AAC:
      return MFAudioFormat_AAC;
    case AV_CODEC_ID_MP3:
      return MFAudioFormat_MP3;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
      return MFAudioFormat_MPEG;
    case AV_CODEC_ID_OPUS:
      return MFAudioFormat_Opus;
    case AV_CODEC_ID_AC3:
      return MFAudioFormat_Dolby_AC3;
    case AV_CODEC_ID_VORBIS:
      return MFAudioFormat_Vorbis;
    case AV_CODEC_ID_FLAC:
      return MFAudioFormat_FLAC;
    // All PCM kinds share one subtype. The sample width travels in MF_MT_AUDIO_BITS_PER_SAMPLE,
    // and big-endian samples are swapped by ReadSample, so byte order needs no mark in the type.
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
      return MFAudioFormat_PCM;
    case AV_CODEC_ID_ADPCM_IMA_WAV:
      return MFAudioFormat_ImaAdpcm;
    default:
      return FourCCSubtype(0);
  }
}

bool IsBigEndianPcm(AVCodecID codec) {
  return codec == AV_CODEC_ID_PCM_S16BE || codec == AV_CODEC_ID_PCM_S24BE || codec == AV_CODEC_ID_PCM_S32BE;
}

// Sample sizes and block lengths are known for the uncompressed and
// ADPCM kinds; the decoders of the others give their own.
bool HasSampleLayout(AVCodecID codec) {
  return AudioSubtype(codec) == MFAudioFormat_PCM || codec == AV_CODEC_ID_ADPCM_IMA_WAV;
}

// MFVideoPrimaries from the ITU-T H.273 code FFmpeg uses; 0 when Media
// Foundation has no value for it.
std::uint32_t Primaries(AVColorPrimaries code) {
  switch (code) {
    case AVCOL_PRI_BT709:
      return 2;
    case AVCOL_PRI_BT470M:
      return 3;
    case AVCOL_PRI_BT470BG:
      return 4;
    case AVCOL_PRI_SMPTE170M:
      return 5;
    case AVCOL_PRI_SMPTE240M:
      return 6;
    case AVCOL_PRI_EBU3213:
      return 7;
    case AVCOL_PRI_BT2020:
      return 9;
    case AVCOL_PRI_SMPTE428:
      return 10;
    case AVCOL_PRI_SMPTE432:
      return 11;
    default:
      return 0;
  }
}

// The value for MF_MT_TRANSFER_FUNCTION. As with the primaries and the matrix, 0 makes
// DescribeVideo leave the attribute out.
std::uint32_t TransferFunction(AVColorTransferCharacteristic code) {
  switch (code) {
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
      return 5;
    case AVCOL_TRC_SMPTE240M:
      return 6;
    case AVCOL_TRC_IEC61966_2_1:
      return 7;
    case AVCOL_TRC_GAMMA22:
      return 4;
    case AVCOL_TRC_GAMMA28:
      return 8;
    case AVCOL_TRC_LINEAR:
      return 1;
    case AVCOL_TRC_LOG:
      return 9;
    case AVCOL_TRC_LOG_SQRT:
      return 10;
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12:
      return 13;
    case AVCOL_TRC_SMPTE2084:
      return 15;
    case AVCOL_TRC_ARIB_STD_B67:
      return 16;
    default:
      return 0;
  }
}

std::uint32_t YuvMatrix(AVColorSpace code) {
  switch (code) {
    case AVCOL_SPC_BT709:
      return 1;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return 2;
    case AVCOL_SPC_SMPTE240M:
      return 3;
    case AVCOL_SPC_BT2020_NCL:
      return 4;
    case AVCOL_SPC_BT2020_CL:
      return 5;
    default:
      return 0;
  }
}

// Goes by the field shown first, not the one coded first: FFmpeg's two-letter orders name the
// coded field and then the shown one, so TB counts as lower first. Unknown orders give 0 and no
// attribute.
std::uint32_t InterlaceMode(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return MFVideoInterlace_Progressive;
    case AV_FIELD_TT:
    case AV_FIELD_BT:  // the top field is shown first
      return MFVideoInterlace_FieldInterleavedUpperFirst;
    case AV_FIELD_BB:
    case AV_FIELD_TB:
      return MFVideoInterlace_FieldInterleavedLowerFirst;
    default:
      return 0;
  }
}

// Packs two 32-bit values as Media Foundation does for sizes and ratios: 1920 x 1080 becomes
// 0x0000078000000438. The low half is cut to 32 unsigned bits so that a sign could not spill into
// the high half.
std::uint64_t Pair(std::int64_t high, std::int64_t low) {
  return static_cast<std::uint64_t>(high) << 32 | static_cast<std::uint32_t>(low);
}

// Sets an attribute only when its value is known, so a reader of the type gets
// MF_E_ATTRIBUTENOTFOUND instead of a made-up zero. The bit rate is passed in because Prepare
// decides which source of it counts.
void DescribeVideo(const AVStream& stream, std::optional<std::uint32_t> bitrate, MediaType* type) {
  const AVCodecParameters& codec = *stream.codecpar;
  type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  type->SetGUID(MF_MT_SUBTYPE, VideoSubtype(codec.codec_id));
  if (codec.width > 0 && codec.height > 0) type->SetUINT64(MF_MT_FRAME_SIZE, Pair(codec.width, codec.height));
  // Without further probing FFmpeg gives the track's rate only from its
  // DefaultDuration, where Media Foundation takes it from.
  if (stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0)
    type->SetUINT64(MF_MT_FRAME_RATE, Pair(stream.avg_frame_rate.num, stream.avg_frame_rate.den));
  if (codec.sample_aspect_ratio.num > 0 && codec.sample_aspect_ratio.den > 0)
    type->SetUINT64(MF_MT_PIXEL_ASPECT_RATIO, Pair(codec.sample_aspect_ratio.num, codec.sample_aspect_ratio.den));
  if (const std::uint32_t mode = InterlaceMode(codec.field_order)) type->SetUINT32(MF_MT_INTERLACE_MODE, mode);
  if (bitrate) type->SetUINT32(MF_MT_AVG_BITRATE, *bitrate);
  if (const std::uint32_t value = Primaries(codec.color_primaries)) type->SetUINT32(MF_MT_VIDEO_PRIMARIES, value);
  if (const std::uint32_t value = TransferFunction(codec.color_trc)) type->SetUINT32(MF_MT_TRANSFER_FUNCTION, value);
  if (const std::uint32_t value = YuvMatrix(codec.color_space)) type->SetUINT32(MF_MT_YUV_MATRIX, value);
  // Full range is written as 1 and limited range as 2; an unspecified range leaves the attribute
  // unset.
  if (codec.color_range == AVCOL_RANGE_JPEG) type->SetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, 1);
  if (codec.color_range == AVCOL_RANGE_MPEG) type->SetUINT32(MF_MT_VIDEO_NOMINAL_RANGE, 2);
}

void DescribeAudio(const AVStream& stream, MediaType* type) {
  const AVCodecParameters& codec = *stream.codecpar;
  type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  type->SetGUID(MF_MT_SUBTYPE, AudioSubtype(codec.codec_id));
  if (codec.ch_layout.nb_channels > 0)
    type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, static_cast<std::uint32_t>(codec.ch_layout.nb_channels));
  if (codec.sample_rate > 0)
    type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, static_cast<std::uint32_t>(codec.sample_rate));
  // A Matroska BitDepth describes PCM only; the compressed types the reader
  // hands out leave the decoded sample size to the decoder.
  if (codec.bit_rate > 0 && codec.bit_rate <= UINT32_MAX)
    type->SetUINT32(MF_MT_AVG_BITRATE, static_cast<std::uint32_t>(codec.bit_rate));
  // Must agree with ReadSample, which puts the ADTS header in front of the AAC frames.
  if (codec.codec_id == AV_CODEC_ID_AAC) type->SetUINT32(MF_MT_AAC_PAYLOAD_TYPE, kAacPayloadAdts);
  if (HasSampleLayout(codec.codec_id)) {
    // The container's own sample size wins over the one the codec ID implies, which for PCM_S24LE
    // is 24.
    const int bits =
        codec.bits_per_coded_sample > 0 ? codec.bits_per_coded_sample : av_get_bits_per_sample(codec.codec_id);
    if (bits > 0) type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, static_cast<std::uint32_t>(bits));
    // A PCM block is one sample of every channel.
    int block = codec.block_align;
    // Stereo at 16 bits gives 2 x 16 / 8 = 4 bytes. An ADPCM block holds many samples, so its
    // length can't be derived this way and stays unset when the container gives none.
    if (block <= 0 && AudioSubtype(codec.codec_id) == MFAudioFormat_PCM) block = codec.ch_layout.nb_channels * bits / 8;
    if (block > 0) type->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, static_cast<std::uint32_t>(block));
  }
}

// The filter that gives a codec's samples the form Windows' decoders take;
// null name when they pass as they are.
const char* FilterName(const AVCodecParameters& codec) {
  // MP4 and Matroska store H.264 and HEVC units behind length fields with the parameter sets kept
  // apart; these filters write start codes and put the parameter sets into the stream. MPEG-4 part
  // 2 needs its headers added to the packets only when the container holds them separately.
  switch (codec.codec_id) {
    case AV_CODEC_ID_H264:
      return "h264_mp4toannexb";
    case AV_CODEC_ID_HEVC:
      return "hevc_mp4toannexb";
    case AV_CODEC_ID_MPEG4:
      return codec.extradata_size > 0 ? "dump_extra" : nullptr;
    default:
      return nullptr;
  }
}

// The ADTS header for an AAC frame of payload bytes, from the stream's
// AudioSpecificConfig (object type, sampling index, channel configuration).
[[nodiscard]] bool WriteAdtsHeader(const std::vector<std::uint8_t>& config, std::size_t payload, std::uint8_t* header) {
  // Example: config 12 10 means object type 2, rate index 4 and 2 channels. With a payload of 200
  // bytes the length is 207, and the header becomes FF F1 50 80 19 FF FC.
  const std::size_t length = payload + kAdtsHeaderBytes;
  if (config.size() < 2 || length > kAdtsMaxFrameBytes) return false;
  const unsigned objectType = config[0] >> 3;
  const unsigned rateIndex = ((config[0] & 0x07u) << 1) | (config[1] >> 7);
  const unsigned channels = (config[1] >> 3) & 0x0Fu;
  // ADTS stores the object type less one in two bits, so only 1 to 4 fit. Rate indexes above 12
  // name no table rate, and index 15 announces an explicit rate that ADTS has no room for. The
  // header is untouched when this returns false.
  if (objectType < 1 || objectType > 4 || rateIndex > 12) return false;
  header[0] = 0xFF;
  header[1] = 0xF1;  // MPEG-4, no CRC
  // The channel configuration is split over this byte and the next, and the 13-bit length over
  // bytes 3 to 5 as 2, 8 and 3 bits.
  header[2] = static_cast<std::uint8_t>(((objectType - 1) << 6) | (rateIndex << 2) | (channels >> 2));
  header[3] = static_cast<std::uint8_t>(((channels & 3u) << 6) | (length >> 11));
  header[4] = static_cast<std::uint8_t>((length >> 3) & 0xFFu);
  // The low five bits here and the high six of the next byte are the buffer fullness, all ones for
  // a variable rate. The last two bits of the header, 0, mean one AAC frame follows.
  header[5] = static_cast<std::uint8_t>(((length & 7u) << 5) | 0x1Fu);
  header[6] = 0xFC;
  return true;
}

// Turns big-endian samples of the given size into little-endian ones.
void SwapSampleBytes(std::uint8_t* data, std::size_t size, int bytesPerSample) {
  // Single-byte samples have no order to change. An incomplete sample at the end is left as it is;
  // a 24-bit sample 12 34 56 becomes 56 34 12.
  if (bytesPerSample < 2) return;
  const auto step = static_cast<std::size_t>(bytesPerSample);
  for (std::size_t at = 0; at + step <= size; at += step) std::reverse(data + at, data + at + step);
}

// Sample frames at 48 kHz of an Opus packet, from its table-of-contents
// byte (RFC 6716, 3.1); 0 when the packet is too short to tell.
std::int64_t OpusPacketSamples(const std::uint8_t* data, int bytes) {
  if (bytes < 1) return 0;
  const int config = data[0] >> 3;
  // SILK 10, 20, 40, 60 ms; hybrid 10, 20 ms; CELT 2.5, 5, 10, 20 ms.
  static constexpr int kSilk[] = {480, 960, 1920, 2880};
  static constexpr int kHybrid[] = {480, 960};
  static constexpr int kCelt[] = {120, 240, 480, 960};
  // The top five bits select mode and frame length: 0 to 11 SILK, 12 to 15 hybrid, 16 to 31 CELT.
  // Each group starts at a multiple of its table's size, so the remainder is the table index. A
  // first byte of 0xFC gives config 31, index 3, 960 samples, and its low bits 0 mean one frame.
  const int frame = config < 12 ? kSilk[config % 4] : config < 16 ? kHybrid[config % 2] : kCelt[config % 4];
  switch (data[0] & 3) {
    case 0:
      return frame;
    case 1:
    case 2:
      return 2 * frame;
    default:
      // Code 3 keeps the frame count in the low six bits of the second byte, so a one-byte packet
      // can't be measured.
      return bytes < 2 ? 0 : std::int64_t{frame} * (data[1] & 0x3F);
  }
}

// Sample frames in one compressed frame; 0 when unknown.
std::int64_t FrameSamples(const AVCodecParameters& codec, const std::vector<std::uint8_t>& aacConfig,
                          const AVPacket& packet) {
  const int bytes = packet.size;
  // FFmpeg's own answer comes first; the cases below fill in where it has none. The cast is needed
  // because the function takes a non-const pointer.
  const int known = av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(&codec), bytes);
  if (known > 0) return known;
  // The packet's length is counted at 48 kHz, while the caller counts in the stream's rate, so it
  // is used only where the two agree.
  if (codec.codec_id == AV_CODEC_ID_OPUS && codec.sample_rate == 48000) return OpusPacketSamples(packet.data, bytes);
  // After 5 bits of object type, 4 of rate and 4 of channels comes the frame length flag, bit 0x04
  // of the second byte: set for 960 samples, clear for 1024.
  if (codec.codec_id == AV_CODEC_ID_AAC && aacConfig.size() >= 2) return (aacConfig[1] & 0x04) ? 960 : 1024;
  return 0;
}

}  // namespace

// Tells a missing key from one held as another type, and converts nothing: a UINT32 asked for as
// UINT64 gives MF_E_INVALIDTYPE. The caller's value changes only on success.
template <typename T>
HRESULT MediaType::Get(REFGUID key, T* value) const {
  if (!value) return E_POINTER;
  const auto found = values_.find(key);
  if (found == values_.end()) return MF_E_ATTRIBUTENOTFOUND;
  const T* held = std::get_if<T>(&found->second);
  if (!held) return MF_E_INVALIDTYPE;
  *value = *held;
  return S_OK;
}

HRESULT MediaType::GetGUID(REFGUID key, GUID* value) const { return Get(key, value); }
HRESULT MediaType::GetUINT32(REFGUID key, std::uint32_t* value) const { return Get(key, value); }
HRESULT MediaType::GetUINT64(REFGUID key, std::uint64_t* value) const { return Get(key, value); }

// Owns one bitstream filter context. av_bsf_free accepts a null context, so a Filter whose
// allocation failed can still be destroyed.
struct SourceReader::Filter {
  ~Filter() { av_bsf_free(&context); }
  AVBSFContext* context = nullptr;
};

// The URL, byte source and format list are kept because SetCurrentPosition may open the input
// again.
SourceReader::SourceReader(std::unique_ptr<codecsdk::ExternalIoInput> input, const wchar_t* url,
                           const ByteSource& bytes, const char* formats)
    : input_(std::move(input)), url_(url), bytes_(bytes), formats_(formats) {}

SourceReader::~SourceReader() = default;

HRESULT MFCreateSourceReaderFromURL(const wchar_t* url, const ByteSource& bytes, std::unique_ptr<SourceReader>& out) {
  return MFCreateSourceReaderFromURL(url, bytes, kMatroskaFormats, out);
}

HRESULT MFCreateSourceReaderFromURL(const wchar_t* url, const ByteSource& bytes, const char* formats,
                                    std::unique_ptr<SourceReader>& out) {
  return GuardResult([&] {
    // The null test on formats must come before the string_view below, which can't be built from a
    // null pointer.
    if (!url || !bytes.io || !formats) return E_INVALIDARG;
    const std::string_view family(formats);
    // Compared by content, so a caller may pass its own copy of either list.
    if (family != kMatroskaFormats && family != kMp4FamilyFormats) return E_INVALIDARG;
    std::unique_ptr<codecsdk::ExternalIoInput> input;
    HRESULT hr = codecsdk::ExternalIoInput::Open(*bytes.io, url, formats, bytes.interrupt, bytes.readFailure, input);
    if (FAILED(hr)) return hr;
    std::unique_ptr<SourceReader> reader(new SourceReader(std::move(input), url, bytes, formats));
    hr = reader->Prepare();
    // The caller's pointer is replaced only by a fully prepared reader; after a failure it still
    // holds what it held.
    if (SUCCEEDED(hr)) out = std::move(reader);
    return hr;
  });
}

// Runs once, before the reader is handed out. A file with neither video nor audio still succeeds;
// asking for the absent stream then gives MF_E_INVALIDSTREAMNUMBER.
HRESULT SourceReader::Prepare() {
  AVFormatContext* format = input_->Format();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream& stream = *format->streams[i];
    const AVMediaType kind = stream.codecpar->codec_type;
    // Cover art appears in FFmpeg as a video stream with one picture, so it is passed over. The
    // first stream of each kind wins.
    if (kind == AVMEDIA_TYPE_VIDEO && video_ < 0 && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
      video_ = static_cast<int>(i);
    if (kind == AVMEDIA_TYPE_AUDIO && audio_ < 0) audio_ = static_cast<int>(i);
  }
  for (const int index : {video_, audio_}) {
    if (index < 0) continue;
    const AVStream& stream = *format->streams[index];
    const char* name = FilterName(*stream.codecpar);
    if (!name) continue;
    auto filter = std::make_unique<Filter>();
    const AVBitStreamFilter* kind = av_bsf_get_by_name(name);
    if (!kind || av_bsf_alloc(kind, &filter->context) < 0) return E_OUTOFMEMORY;
    if (avcodec_parameters_copy(filter->context->par_in, stream.codecpar) < 0) return E_OUTOFMEMORY;
    // The filter reads its input parameters and time base when it is initialised, so both are set
    // before av_bsf_init.
    filter->context->time_base_in = stream.time_base;
    if (av_bsf_init(filter->context) < 0) return E_FAIL;
    filters_[index] = std::move(filter);
  }
  if (audio_ >= 0) {
    const AVCodecParameters& codec = *format->streams[audio_]->codecpar;
    // Stays empty for codecs other than AAC, which is how ReadSample comes to add no ADTS header
    // to them.
    if (codec.codec_id == AV_CODEC_ID_AAC && codec.extradata)
      adtsConfig_.assign(codec.extradata, codec.extradata + codec.extradata_size);
    swapAudioBytes_ = IsBigEndianPcm(codec.codec_id);
  }
  if (video_ >= 0) {
    const AVStream& stream = *format->streams[video_];
    if (std::string_view(formats_) == kMp4FamilyFormats) {
      // FFmpeg works a rate out of every track's size; only a declared one counts.
      const auto declared = codecsdk::ReadMp4BoxFacts(*bytes_.io, url_.c_str()).declaredVideoBitrates;
      // The declared rates are looked up by track ID, which FFmpeg gives as stream.id, not by
      // stream index. A track without one leaves the bit rate out of the media type.
      const auto found = declared.find(static_cast<std::uint32_t>(stream.id));
      if (found != declared.end()) videoBitrate_ = found->second;
    } else if (stream.codecpar->bit_rate > 0 && stream.codecpar->bit_rate <= UINT32_MAX) {
      videoBitrate_ = static_cast<std::uint32_t>(stream.codecpar->bit_rate);
    }
  }
  return S_OK;
}

// Gives -1 both for an unknown selector and for a kind of stream the file lacks; callers report
// the two alike.
int SourceReader::StreamIndex(std::uint32_t stream) const {
  if (stream == MF_SOURCE_READER_FIRST_VIDEO_STREAM) return video_;
  if (stream == MF_SOURCE_READER_FIRST_AUDIO_STREAM) return audio_;
  return -1;
}

// Replaces the whole type, so no attribute from an earlier stream survives, but only once the
// stream is known to exist.
HRESULT SourceReader::GetNativeMediaType(std::uint32_t stream, MediaType* type) const {
  if (!type) return E_POINTER;
  const int index = StreamIndex(stream);
  if (index < 0) return MF_E_INVALIDSTREAMNUMBER;
  *type = MediaType();
  const AVStream& found = *input_->Format()->streams[index];
  if (index == video_)
    DescribeVideo(found, videoBitrate_, type);
  else
    DescribeAudio(found, type);
  return S_OK;
}

HRESULT SourceReader::SetCurrentPosition(std::int64_t position) {
  AVFormatContext* format = input_->Format();
  // From 100 ns units to FFmpeg's microseconds: 15,000,000 becomes 1,500,000.
  const std::int64_t target = av_rescale_q(position, k100ns, AV_TIME_BASE_Q);
  // A position at or before the first key frame is read from the first
  // packet on: the demuxer's own move there would drop the packets ahead of
  // that key frame, such as sound that starts before the pictures.
  // (The demuxer may learn its key frames only on its first move.)
  const bool fromStart = AtOrBeforeFirstKeyFrame(*format, target) ||
                         av_seek_frame(format, -1, target, AVSEEK_FLAG_BACKWARD) < 0 ||
                         AtOrBeforeFirstKeyFrame(*format, target);
  // A newly opened input stands at its first packet, so opening again serves as the move to the
  // start. It also covers a seek that failed.
  if (fromStart) {
    std::unique_ptr<codecsdk::ExternalIoInput> input;
    const HRESULT hr = codecsdk::ExternalIoInput::Open(*bytes_.io, url_.c_str(), formats_, bytes_.interrupt,
                                                       bytes_.readFailure, input);
    if (FAILED(hr)) return hr;
    // The chosen stream indexes and the filters keyed by them carry over to the new input, so it
    // must have the same number of streams.
    if (input->Format()->nb_streams != format->nb_streams) return E_FAIL;
    // This destroys the old input and with it the context format points to, so format must not be
    // used below.
    input_ = std::move(input);
  }
  // Drops packets held from before the move but keeps each filter's setup, which also serves a
  // newly opened input.
  for (auto& [index, filter] : filters_) av_bsf_flush(filter->context);
  // The next audio packet doesn't follow the last one read. The grid values are kept, so AudioTime
  // can still place it where a read from the start would.
  nextAudioFrame_ = -1;
  return S_OK;
}

std::int64_t SourceReader::Time(int index, std::int64_t timestamp) const {
  return av_rescale_q(timestamp, input_->Format()->streams[index]->time_base, k100ns);
}

// Undoes the rounding of container timestamps by counting sample frames. At 48 kHz with 1024-frame
// packets and millisecond stamps, the second packet is stored as 21 ms (210,000); the count says
// frame 1024, or 213,333, which is within one tick and is returned. Call it once per packet, as it
// advances the count, and only for packets with a timestamp.
std::int64_t SourceReader::AudioTime(const AVPacket& packet) {
  const AVStream& stream = *input_->Format()->streams[audio_];
  const AVCodecParameters& codec = *stream.codecpar;
  const std::int64_t stored = Time(audio_, packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts);
  if (codec.sample_rate <= 0) return stored;
  const AVRational frames{1, codec.sample_rate};
  // One unit of the stream's time base, the most that rounding may explain: 10,000 for
  // milliseconds.
  const std::int64_t tick = av_rescale_q(1, stream.time_base, k100ns);
  std::int64_t frame = av_rescale_q(stored, k100ns, frames);
  bool continued = false;
  const auto near = [&](std::int64_t candidate) {
    return std::llabs(stored - av_rescale_q(candidate, frames, k100ns)) <= tick;
  };
  // A stored time further off than a tick means a gap or jump, and the count then gives way to the
  // container's time.
  if (nextAudioFrame_ >= 0 && near(nextAudioFrame_)) {
    frame = nextAudioFrame_;
    continued = true;
  } else if (audioGridStep_ > 0) {
    // After a move, a packet on the grid of the stream's packet length from
    // its first packet is placed as reading from the start would place it.
    const std::int64_t steps = (frame - audioGridOrigin_ + audioGridStep_ / 2) / audioGridStep_;
    // The half step added above rounds to the nearest grid point. With origin 0 and step 1024, a
    // stamp of 43 ms is frame 2064, so steps is 2 and the candidate 2048, or 426,667, within a
    // tick of 430,000.
    const std::int64_t candidate = audioGridOrigin_ + steps * audioGridStep_;
    if (near(candidate)) {
      frame = candidate;
      continued = true;
    }
  }
  const std::int64_t length = FrameSamples(codec, adtsConfig_, packet);
  // The first packet timed fixes the grid for the reader's life. An unknown packet length gives
  // step 0, which turns the grid off.
  if (!audioGridKnown_) {
    audioGridKnown_ = true;
    audioGridOrigin_ = frame;
    audioGridStep_ = std::max<std::int64_t>(length, 0);
  }
  // Without a length the next packet's place can't be foretold, so -1 sends it to the grid or to
  // its stored time.
  nextAudioFrame_ = length > 0 ? frame + length : -1;
  return continued ? av_rescale_q(frame, frames, k100ns) : stored;
}

// Returns the next packet of one stream. Packets of other streams met on the way are dropped, not
// queued, so reading one stream also uses up the other until SetCurrentPosition moves back. The
// end of the file is S_OK with the end flag and no sample.
HRESULT SourceReader::ReadSample(std::uint32_t stream, std::uint32_t* flags, std::int64_t* time,
                                 std::unique_ptr<MediaSample>* sample) {
  if (!flags || !time || !sample) return E_POINTER;
  *flags = 0;
  *time = 0;
  sample->reset();
  const int index = StreamIndex(stream);
  if (index < 0) return MF_E_INVALIDSTREAMNUMBER;
  return GuardResult([&] {
    Packet packet(av_packet_alloc());
    if (!packet) return E_OUTOFMEMORY;
    for (;;) {
      const int read = av_read_frame(input_->Format(), packet.get());
      if (read == AVERROR_EOF) {
        *flags = MF_SOURCE_READERF_ENDOFSTREAM;
        return S_OK;
      }
      // The code FFmpeg gives when the interrupt callback stops a read, kept apart from real read
      // errors.
      if (read == AVERROR_EXIT) return E_ABORT;
      if (read < 0) return E_FAIL;
      if (packet->stream_index != index) {
        // av_read_frame overwrites the packet without freeing it, so the data is released before
        // the next turn.
        av_packet_unref(packet.get());
        continue;
      }
      const auto found = filters_.find(index);
      if (found != filters_.end()) {
        // Sending moves the data out of the packet and leaves it blank, so the same packet can
        // take the result. One packet out is expected for each one in; a filter that wanted more
        // input would end in E_FAIL.
        if (av_bsf_send_packet(found->second->context, packet.get()) < 0) return E_FAIL;
        if (av_bsf_receive_packet(found->second->context, packet.get()) < 0) return E_FAIL;
      }
      auto taken = std::make_unique<MediaSample>();
      const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      // With neither a presentation nor a decoding time the sample gets time 0, and AudioTime is
      // skipped so that its count isn't disturbed.
      if (stamp == AV_NOPTS_VALUE)
        taken->time = 0;
      else
        taken->time = index == audio_ ? AudioTime(*packet) : Time(index, stamp);
      if (packet->duration > 0) taken->duration = Time(index, packet->duration);
      const auto size = static_cast<std::size_t>(packet->size);
      std::uint8_t adts[kAdtsHeaderBytes];
      // The header goes in first and the payload is appended after it. When no header can be made,
      // bytes stays empty and the payload stands alone.
      if (index == audio_ && WriteAdtsHeader(adtsConfig_, size, adts)) taken->bytes.assign(adts, adts + sizeof adts);
      taken->bytes.insert(taken->bytes.end(), packet->data, packet->data + size);
      // Only PCM sets this flag and only AAC has a header, so the swap never touches header bytes.
      // The width comes from the codec ID: 24 bits give 3 bytes.
      if (index == audio_ && swapAudioBytes_)
        SwapSampleBytes(taken->bytes.data(), taken->bytes.size(),
                        av_get_bits_per_sample(input_->Format()->streams[audio_]->codecpar->codec_id) / 8);
      *time = taken->time;
      *sample = std::move(taken);
      return S_OK;
    }
  });
}

// Converts FFmpeg's microseconds, so 2,500,000 becomes 25,000,000. An unknown or negative length
// is reported as a missing attribute and leaves the caller's value alone.
HRESULT SourceReader::GetDuration(std::int64_t* duration) const {
  if (!duration) return E_POINTER;
  const std::int64_t value = input_->Format()->duration;
  if (value == AV_NOPTS_VALUE || value < 0) return MF_E_ATTRIBUTENOTFOUND;
  *duration = av_rescale_q(value, AV_TIME_BASE_Q, k100ns);
  return S_OK;
}

// Belongs to the current input; fetch it again after SetCurrentPosition, which may have replaced
// that input.
void* SourceReader::ReadHandle() const { return input_->ReadHandle(); }

}  // namespace platform::mf
