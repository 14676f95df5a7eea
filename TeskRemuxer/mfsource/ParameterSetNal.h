#pragma once
// Where a clean start of a Media Foundation video sample begins: the first
// start code (00 00 01 or 00 00 00 01) whose NAL unit is a parameter set
// of the stream's codec. H.264 and HEVC header bytes are read by their own
// codec's rule (an HEVC slice header byte can look like an H.264 parameter
// set), and a stream of any other kind has no parameter sets to wait for:
// its first sample is a clean start.

#include <cstddef>
#include <cstdint>
#include <optional>

enum class NalCodec { H264, Hevc, Other };

struct ParameterSetNal {
  std::size_t offset;  // of the start code
  int nalUnitType;
};

// The codec of a codec-SDK media type.
NalCodec NalCodecOf(int mediaType);

// Nothing when the data holds no parameter set of the codec.
std::optional<ParameterSetNal> FindParameterSetNal(NalCodec codec, const std::uint8_t* data, std::size_t length);
