#include "TeskRemuxer/mfsource/ParameterSetNal.h"

namespace {

constexpr int kMediaTypeH264 = 10;
constexpr int kMediaTypeHevc = 13;

// H.264: sequence and picture parameter sets; HEVC: video, sequence and
// picture parameter sets.
bool IsParameterSet(NalCodec codec, int type) {
  return codec == NalCodec::H264 ? type == 7 || type == 8 : type >= 32 && type <= 34;
}

int NalUnitType(NalCodec codec, std::uint8_t header) {
  return codec == NalCodec::H264 ? header & 0x1F : (header >> 1) & 0x3F;
}

}  // namespace

NalCodec NalCodecOf(int mediaType) {
  if (mediaType == kMediaTypeH264) return NalCodec::H264;
  if (mediaType == kMediaTypeHevc) return NalCodec::Hevc;
  return NalCodec::Other;
}

std::optional<ParameterSetNal> FindParameterSetNal(NalCodec codec, const std::uint8_t* data, std::size_t length) {
  if (codec == NalCodec::Other) return ParameterSetNal{0, 0};
  // The header byte follows three bytes 00 00 01; a fourth zero before them
  // belongs to the start code.
  for (std::size_t at = 0; at + 3 < length; ++at) {
    if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
    const int type = NalUnitType(codec, data[at + 3]);
    if (IsParameterSet(codec, type)) return ParameterSetNal{at > 0 && data[at - 1] == 0 ? at - 1 : at, type};
    at += 3;
  }
  return std::nullopt;
}
