#pragma once
// H.264 and HEVC access units handed to libavformat's "mp4" muxer in the
// form its samples hold, so that it writes them as they are instead of
// searching every byte for start codes: each NAL unit behind a 4-byte
// length, split where the muxer splits an Annex B unit (the zero bytes in
// front of a start code belong to no NAL unit, except that only one zero
// byte is taken off the end of the unit before; a start code in a unit's
// last three bytes is none), and the sample entry's decoder configuration
// (avcC, hvcC) the muxer makes of Annex B parameter sets. The file written
// is the same to the byte.

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
}

#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

class AnnexBUnits {
 public:
  // Finds the NAL units of an Annex B unit; each call replaces the last.
  void Split(const std::uint8_t* data, std::size_t size);
  // The bytes of the split unit in length-prefixed form.
  std::size_t LengthPrefixedSize() const;
  // Writes them to out, LengthPrefixedSize() bytes; data is the unit split.
  void WriteLengthPrefixed(const std::uint8_t* data, std::uint8_t* out) const;

 private:
  struct Span {
    std::size_t begin;
    std::size_t length;
  };
  std::vector<Span> units_;
};

// The decoder configuration the "mp4" muxer writes for a stream with these
// parameters (H.264 or HEVC, Annex B parameter sets as extradata), to be
// its extradata instead; empty for another codec or when the muxer writes
// none. The muxer's messages go to callbacks (may be null).
std::vector<std::uint8_t> Mp4DecoderConfig(const AVCodecParameters& parameters, const McCallbacks* callbacks);

}  // namespace platform::codecsdk
