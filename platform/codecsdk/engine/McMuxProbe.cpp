/*
 * Reads stream parameters and key-picture marks from single coded units without decoding them.
 * ProbeUnit takes AAC from its ADTS header and other codecs from Parse, followed for video by
 * ExtractExtradata. McMuxKeyFinder looks at the NAL units or start codes itself for H.264, HEVC
 * and MPEG-2 video, and keeps a parser with a codec context just for other codecs. The visitors
 * handed to the walkers share one convention: nullopt means go on, true or false settles the
 * answer.
 */
#include "platform/codecsdk/engine/McMuxProbe.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/Mp4LengthPrefixed.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
}

namespace platform::codecsdk {

namespace {

struct ParserClose {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct ContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct BsfFree {
  void operator()(AVBSFContext* bsf) const { av_bsf_free(&bsf); }
};

// Indexed by the 4-bit rate index of an ADTS header. The table covers indexes 0 to 12; ParseAdts
// refuses larger ones.
constexpr int kAdtsRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

// libavcodec's AAC parser leaves rate and channels to the decoder: the ADTS
// header tells them.
[[nodiscard]] bool ParseAdts(const std::uint8_t* data, std::size_t size, AVCodecParameters* out) {
  if (!IsAdts(data, size)) return false;
  // Bytes 2 and 3 of 0x50 0x80 give rate index (0x50 >> 2) & 15 = 4, which is 44100 Hz, channels
  // 0x80 >> 6 = 2, and profile 0x50 >> 6 = 1, AAC LC.
  const int rateIndex = (data[2] >> 2) & 0x0F;
  const int channels = ((data[2] & 1) << 2) | (data[3] >> 6);
  // Channel configuration 0 means that the layout is described elsewhere in the stream, so the
  // header alone cannot give it.
  if (rateIndex >= static_cast<int>(std::size(kAdtsRates)) || channels == 0) return false;
  out->sample_rate = kAdtsRates[rateIndex];
  out->frame_size = 1024;
  out->profile = (data[2] >> 6);  // audio object type - 1
  av_channel_layout_default(&out->ch_layout, channels);
  return true;
}

// Picture size, sampling rate, channels and frame size from the codec's parser.
bool Parse(const std::uint8_t* data, std::size_t size, AVCodecParameters* out) {
  std::unique_ptr<AVCodecParserContext, ParserClose> parser(av_parser_init(out->codec_id));
  std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(nullptr));
  if (!parser || !context) return false;
  // The caller hands over one whole unit; without this flag the parser would look for the start of
  // the next one before it reports this one.
  parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  context->codec_type = out->codec_type;
  context->codec_id = out->codec_id;
  std::uint8_t* frame = nullptr;
  int frameSize = 0;
  // The returned frame is not used: the facts are what the parser leaves behind in its own context
  // and in the codec context.
  av_parser_parse2(parser.get(), context.get(), &frame, &frameSize, data, static_cast<int>(size), AV_NOPTS_VALUE,
                   AV_NOPTS_VALUE, 0);
  if (out->codec_type == AVMEDIA_TYPE_VIDEO) {
    // Parsers differ in which of the two contexts receives the picture size, so the codec context
    // stands in when the parser's own field is not set.
    out->width = parser->width > 0 ? parser->width : context->width;
    out->height = parser->height > 0 ? parser->height : context->height;
    if (parser->format >= 0) out->format = parser->format;
    return out->width > 0 && out->height > 0;
  }
  out->sample_rate = context->sample_rate;
  out->frame_size = context->frame_size;
  if (context->ch_layout.nb_channels > 0 && av_channel_layout_copy(&out->ch_layout, &context->ch_layout) < 0)
    return false;
  out->bit_rate = context->bit_rate;
  return out->sample_rate > 0 && out->ch_layout.nb_channels > 0;
}

// The parameter sets of a video unit, as extradata.
[[nodiscard]] bool ExtractExtradata(const std::uint8_t* data, std::size_t size, AVCodecParameters* out) {
  const AVBitStreamFilter* filter = av_bsf_get_by_name("extract_extradata");
  AVBSFContext* raw = nullptr;
  if (!filter || av_bsf_alloc(filter, &raw) < 0) return false;
  std::unique_ptr<AVBSFContext, BsfFree> bsf(raw);
  bsf->par_in->codec_type = out->codec_type;
  bsf->par_in->codec_id = out->codec_id;
  if (av_bsf_init(bsf.get()) < 0) return false;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet || av_new_packet(packet.get(), static_cast<int>(size)) < 0) return false;
  // The filter takes a packet with its own padded buffer, so the unit is copied rather than
  // pointed to.
  std::memcpy(packet->data, data, size);
  if (av_bsf_send_packet(bsf.get(), packet.get()) < 0 || av_bsf_receive_packet(bsf.get(), packet.get()) < 0)
    return false;
  std::size_t extraSize = 0;
  const std::uint8_t* extra = av_packet_get_side_data(packet.get(), AV_PKT_DATA_NEW_EXTRADATA, &extraSize);
  // A unit without parameter sets is not a failure: out simply gets no extradata.
  if (!extra || extraSize == 0) return true;
  // The padding is required by libavcodec, whose readers may run past the end. The memory must
  // come from av_malloc's family, because avcodec_parameters_free releases it with av_free.
  out->extradata = static_cast<std::uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!out->extradata) return false;
  std::memcpy(out->extradata, extra, extraSize);
  out->extradata_size = static_cast<int>(extraSize);
  return true;
}

}  // namespace

namespace {

// The payload of each start code in turn, until visit answers true or false.
template <typename Visit>
std::optional<bool> EachStartCode(const std::uint8_t* data, std::size_t size, Visit visit) {
  // The bound leaves the visitor at least one payload byte. After a start code, i += 2 and the
  // loop's own step together continue at the first payload byte.
  for (std::size_t i = 0; i + 3 < size; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    if (const std::optional<bool> answer = visit(data + i + 3, size - i - 3)) return answer;
    i += 2;
  }
  return std::nullopt;
}

// The same for each NAL unit behind its 4-byte length.
template <typename Visit>
std::optional<bool> EachNal(const std::uint8_t* data, std::size_t size, bool lengthPrefixed, Visit visit) {
  if (!lengthPrefixed) return EachStartCode(data, size, visit);
  std::optional<bool> answer;
  EachLengthPrefixedNal(data, size, [&](const std::uint8_t* nal, std::size_t length) {
    // The callback returns nothing and so cannot end the walk; once an answer is there, the
    // remaining units are passed over without a visit.
    if (!answer && length > 0) answer = visit(nal, length);
  });
  return answer;
}

std::optional<bool> H264Key(const std::uint8_t* data, std::size_t size, bool lengthPrefixed) {
  // Remembers a recovery-point SEI until the first slice arrives, so the order of units counts.
  // Units beginning 06 06 and then 41 have types 6 and 1: the first sets recoveryPoint, the second
  // answers true. Without that SEI the same slice answers false.
  bool recoveryPoint = false;
  return EachNal(data, size, lengthPrefixed, [&](const std::uint8_t* nal, std::size_t left) -> std::optional<bool> {
    const int type = nal[0] & 0x1F;
    if (type == 5) return true;
    if (type == 6 && left > 1 && nal[1] == 6) recoveryPoint = true;
    if (type == 1) return recoveryPoint;
    return std::nullopt;
  });
}

std::optional<bool> HevcKey(const std::uint8_t* data, std::size_t size, bool lengthPrefixed) {
  return EachNal(data, size, lengthPrefixed, [](const std::uint8_t* nal, std::size_t) -> std::optional<bool> {
    // The type lies in bits 1 to 6 of the first byte: 0x26 gives 19, an IDR picture, so true; 0x02
    // gives 1, a trailing picture, so false. Parameter sets, from type 32 on, leave the question
    // open.
    const int type = (nal[0] >> 1) & 0x3F;
    if (type >= 16 && type <= 23) return true;
    if (type <= 9) return false;
    return std::nullopt;
  });
}

std::optional<bool> Mpeg2Key(const std::uint8_t* data, std::size_t size) {
  return EachStartCode(data, size, [](const std::uint8_t* code, std::size_t left) -> std::optional<bool> {
    if (code[0] != 0x00 || left < 3) return std::nullopt;
    return ((code[2] >> 3) & 7) == 1;  // picture_coding_type I
  });
}

}  // namespace

McMuxKeyFinder::McMuxKeyFinder(AVCodecID codec) : codec_(codec) {
  // IsKey answers for these three without a parser, so both pointers stay null.
  if (codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_MPEG2VIDEO) return;
  parser_ = av_parser_init(codec);
  context_ = avcodec_alloc_context3(nullptr);
  if (parser_) parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  if (context_) {
    context_->codec_type = AVMEDIA_TYPE_VIDEO;
    context_->codec_id = codec;
  }
}

McMuxKeyFinder::~McMuxKeyFinder() {
  av_parser_close(parser_);
  avcodec_free_context(&context_);
}

bool McMuxKeyFinder::IsKey(const std::uint8_t* data, std::size_t size, bool lengthPrefixed) {
  if (codec_ == AV_CODEC_ID_H264) return H264Key(data, size, lengthPrefixed).value_or(false);
  if (codec_ == AV_CODEC_ID_HEVC) return HevcKey(data, size, lengthPrefixed).value_or(false);
  if (codec_ == AV_CODEC_ID_MPEG2VIDEO) return Mpeg2Key(data, size).value_or(false);
  // With no parser to ask, every unit counts as a key unit.
  if (!parser_ || !context_) return true;
  std::uint8_t* frame = nullptr;
  int frameSize = 0;
  // Not every parser sets both fields, so values left from the previous unit would answer for this
  // one. A key_frame still at -1 afterwards means the parser did not say, and the picture type
  // decides.
  parser_->key_frame = -1;
  parser_->pict_type = AV_PICTURE_TYPE_NONE;
  av_parser_parse2(parser_, context_, &frame, &frameSize, data, static_cast<int>(size), AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                   0);
  return parser_->key_frame == 1 || (parser_->key_frame == -1 && parser_->pict_type == AV_PICTURE_TYPE_I);
}

bool IsAdts(const std::uint8_t* data, std::size_t size) {
  // The mask ignores the MPEG version and checksum bits but requires the layer bits to be 0: 0xF1
  // and 0xF9 pass, while 0xFB, an MP3 header, does not. Seven bytes are the shortest ADTS header.
  return size >= 7 && data[0] == 0xFF && (data[1] & 0xF6) == 0xF0;
}

bool ProbeUnit(const std::uint8_t* data, std::size_t size, AVCodecParameters* out) {
  if (!data || size == 0) return false;
  if (out->codec_id == AV_CODEC_ID_AAC) return ParseAdts(data, size, out);
  if (!Parse(data, size, out)) return false;
  return out->codec_type != AVMEDIA_TYPE_VIDEO || ExtractExtradata(data, size, out);
}

}  // namespace platform::codecsdk
