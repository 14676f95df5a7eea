/*
 * Turns H.264 and HEVC units from start codes into 4-byte lengths and back, and lets libavformat
 * build the decoder configuration of a track. AnnexBUnits works in steps: Split notes where the
 * units lie, LengthPrefixedSize tells how much room they need, and WriteLengthPrefixed copies
 * them. Only offsets are kept in between, so the same unchanged bytes must be passed to Split and
 * to the writing step.
 */
#include "platform/codecsdk/engine/Mp4LengthPrefixed.h"

#include <cstring>
#include <memory>

#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/formats/StartCode.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::codecsdk {

namespace {

// Where the first 00 00 01 at or after from begins that is followed by at
// least one byte, or size; moved back onto a zero byte in front of it.
std::size_t FindUnitStart(const std::uint8_t* data, std::size_t from, std::size_t size) {
  std::size_t found = size;
  if (size >= 4) {
    // The search leaves out the last byte, so a start code found here has at least one byte behind
    // it.
    const std::size_t before = FindStartCode({data, size - 1}, from);
    if (before < size - 1) found = before;
  }
  // A zero in front makes it a 4-byte start code, and that zero must not end up in the unit
  // before. The test from < found keeps the look back within the searched range.
  if (from < found && found < size && data[found - 1] == 0) --found;
  return found;
}

void PutLength(std::uint8_t* out, std::size_t length) {
  out[0] = static_cast<std::uint8_t>(length >> 24);
  out[1] = static_cast<std::uint8_t>(length >> 16);
  out[2] = static_cast<std::uint8_t>(length >> 8);
  out[3] = static_cast<std::uint8_t>(length);
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

struct FormatFree {
  void operator()(AVFormatContext* format) const {
    // avformat_free_context does not release pb, so the memory buffer is closed and its bytes
    // freed first.
    if (format->pb) {
      std::uint8_t* bytes = nullptr;
      avio_close_dyn_buf(format->pb, &bytes);
      av_free(bytes);
      format->pb = nullptr;
    }
    avformat_free_context(format);
  }
};

// The payload of the first box of that type in a file's bytes.
std::vector<std::uint8_t> BoxPayload(const std::uint8_t* bytes, std::size_t size, const char* type) {
  // Looks for the type's four letters anywhere instead of walking the nested boxes. The size field
  // in front of a match must be plausible, which weeds out letters that occur by chance; at begins
  // at 4 so that this field lies inside the bytes.
  for (std::size_t at = 4; at + 4 <= size; ++at) {
    if (std::memcmp(bytes + at, type, 4) != 0) continue;
    const std::size_t boxSize = BigEndian32(bytes + at - 4);
    if (boxSize < 8 || at - 4 + boxSize > size) continue;
    return {bytes + at + 4, bytes + at - 4 + boxSize};
  }
  return {};
}

bool PassesUnchangedH264(int type) { return (type >= 1 && type <= 4) || type == 9 || type == 12; }

bool PassesUnchangedHevc(int type) { return type <= 9 || type == 35 || type == 38; }

}  // namespace

int Mp4NalLengthSize(const AVCodecParameters& parameters) {
  const std::uint8_t* config = parameters.extradata;
  const int size = parameters.extradata_size;
  // Both configurations begin with their version, 1.
  if (!config || size < 1 || config[0] != 1) return 0;
  // The low two bits hold the length size minus one, so 0xFF gives 3 + 1 = 4. The size checks
  // cover the fixed part of each configuration.
  if (parameters.codec_id == AV_CODEC_ID_H264 && size >= 7) return (config[4] & 3) + 1;
  if (parameters.codec_id == AV_CODEC_ID_HEVC && size >= 23) return (config[21] & 3) + 1;
  return 0;
}

bool PassesMp4MuxerUnchanged(AVCodecID codec, const std::uint8_t* data, std::size_t size) {
  if ((codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) || size == 0) return false;
  bool passes = true;
  const bool covered = EachLengthPrefixedNal(data, size, [&](const std::uint8_t* nal, std::size_t length) {
    // In start-code form a zero at the end of a unit would read as part of the next start code, so
    // such a unit is refused, as is an empty one.
    if (length == 0 || nal[length - 1] == 0) {
      passes = false;
      return;
    }
    passes = passes && (codec == AV_CODEC_ID_H264 ? PassesUnchangedH264(nal[0] & 0x1F)
                                                  : PassesUnchangedHevc((nal[0] >> 1) & 0x3F));
  });
  return covered && passes;
}

bool ToAnnexB(AVCodecID codec, const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  // With any other codec out keeps its old contents; otherwise it is emptied before the units are
  // added.
  if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) return false;
  out.clear();
  return EachLengthPrefixedNal(data, size, [&](const std::uint8_t* nal, std::size_t length) {
    const int h264Type = length > 0 ? nal[0] & 0x1F : 0;
    // This extra zero makes a 4-byte start code for the first unit, for each HEVC unit and for
    // H.264 parameter sets (types 7 and 8). A later H.264 slice gets just 00 00 01.
    if (codec == AV_CODEC_ID_HEVC || out.empty() || h264Type == 7 || h264Type == 8) out.push_back(0);
    out.insert(out.end(), {0, 0, 1});
    out.insert(out.end(), nal, nal + length);
  });
}

// Example: 00 00 00 01 09 F0 00 00 01 65 88 gives the units {4, 2} and {9, 2}, and
// LengthPrefixedSize then answers 6 + 6 = 12. Input without a start code gives no units, since
// start is at the end from the beginning.
void AnnexBUnits::Split(const std::uint8_t* data, std::size_t size) {
  units_.clear();
  std::size_t start = FindUnitStart(data, 0, size);
  for (;;) {
    // The start code's zeros and its 01 (or whatever byte ends them).
    while (start < size && data[start++] == 0) {
    }
    if (start == size) break;
    const std::size_t end = FindUnitStart(data, start, size);
    units_.push_back({start, end - start});
    start = end;
  }
}

std::size_t AnnexBUnits::LengthPrefixedSize() const {
  std::size_t size = 0;
  for (const Span& unit : units_) size += 4 + unit.length;
  return size;
}

// out must have room for LengthPrefixedSize() bytes. An empty unit still gets its length field of
// zero.
void AnnexBUnits::WriteLengthPrefixed(const std::uint8_t* data, std::uint8_t* out) const {
  for (const Span& unit : units_) {
    PutLength(out, unit.length);
    if (unit.length) std::memcpy(out + 4, data + unit.begin, unit.length);
    out += 4 + unit.length;
  }
}

std::vector<std::uint8_t> Mp4DecoderConfig(const AVCodecParameters& parameters, const McCallbacks* callbacks) {
  const char* box = parameters.codec_id == AV_CODEC_ID_H264   ? "avcC"
                    : parameters.codec_id == AV_CODEC_ID_HEVC ? "hvcC"
                                                              : nullptr;
  if (!box || !parameters.extradata || parameters.extradata_size <= 0) return {};
  // The muxer writes the sample entry at once into an empty movie header,
  // which needs no sample.
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr) < 0 || !raw) return {};
  const std::unique_ptr<AVFormatContext, FormatFree> format(raw);
  // Declared after format, so the log route is destroyed before the context it was made for.
  const FfmpegLogRoute route(raw, callbacks);
  AVStream* stream = avformat_new_stream(raw, nullptr);
  if (!stream || avcodec_parameters_copy(stream->codecpar, &parameters) < 0) return {};
  stream->time_base = AVRational{1, 90000};
  if (avio_open_dyn_buf(&raw->pb) < 0) return {};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "empty_moov", 0);
  const int written = avformat_write_header(raw, &options);
  // libavformat leaves unused options in the dictionary, so it is freed before the result is
  // looked at.
  av_dict_free(&options);
  if (written < 0) return {};
  avio_flush(raw->pb);
  std::uint8_t* bytes = nullptr;
  // The bytes still belong to pb and go when format is destroyed; BoxPayload therefore returns a
  // copy.
  const int size = avio_get_dyn_buf(raw->pb, &bytes);
  if (size <= 0) return {};
  std::vector<std::uint8_t> config = BoxPayload(bytes, static_cast<std::size_t>(size), box);
  // The muxer takes a configuration as it is only when it begins with its
  // version, 1.
  if (config.empty() || config[0] != 1) return {};
  return config;
}

}  // namespace platform::codecsdk
