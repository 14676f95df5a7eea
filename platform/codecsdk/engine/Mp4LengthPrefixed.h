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

// The NAL length size a stream's decoder configuration (avcC, hvcC) gives
// its samples, 1 to 4; 0 for another codec or a configuration of another
// form.
int Mp4NalLengthSize(const AVCodecParameters& parameters);

// Whether a sample of NAL units behind 4-byte lengths comes back unchanged
// from the way to the "mp4" muxer through Annex B: it holds only the NAL
// units the conversion to Annex B inserts nothing before (H.264: slices
// other than IDR ones, access unit delimiters and filler; HEVC: slices
// other than random-access ones, delimiters and filler), its lengths cover
// it exactly and no NAL unit is empty or ends in a zero byte, which the
// muxer's split would take off. The NAL units are taken to hold no start
// code, as their emulation prevention ensures.
bool PassesMp4MuxerUnchanged(AVCodecID codec, const std::uint8_t* data, std::size_t size);

// Calls visit(nal, size) for each NAL unit of a sample behind 4-byte
// lengths; false when the lengths do not cover the sample exactly.
template <typename Visit>
bool EachLengthPrefixedNal(const std::uint8_t* data, std::size_t size, Visit&& visit) {
  for (std::size_t at = 0; at < size;) {
    if (size - at < 4) return false;
    const std::size_t length =
        std::size_t{data[at]} << 24 | std::size_t{data[at + 1]} << 16 | std::size_t{data[at + 2]} << 8 | data[at + 3];
    at += 4;
    if (length > size - at) return false;
    visit(data + at, length);
    at += length;
  }
  return true;
}

// The Annex B form of such a sample, with the start codes the conversion
// from MP4 gives (H.264: four bytes in front of the first NAL unit and of
// parameter sets, three in front of the others; HEVC: four bytes), which
// tells the parameter sets the same way; false for another codec or when
// the lengths do not cover the sample exactly.
bool ToAnnexB(AVCodecID codec, const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

// The decoder configuration the "mp4" muxer writes for a stream with these
// parameters (H.264 or HEVC, Annex B parameter sets as extradata), to be
// its extradata instead; empty for another codec or when the muxer writes
// none. The muxer's messages go to callbacks (may be null).
std::vector<std::uint8_t> Mp4DecoderConfig(const AVCodecParameters& parameters, const McCallbacks* callbacks);

}  // namespace platform::codecsdk
