#pragma once
// What a container header needs to know of an elementary stream, read from
// its first access unit: picture size and parameter sets (as extradata) of
// video, sampling rate, channels and frame size of audio.

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::codecsdk {

// Fills out (codec_type and codec_id already set) from one unit; false when
// the unit does not tell what a header needs.
[[nodiscard]] bool ProbeUnit(const std::uint8_t* data, std::size_t size, AVCodecParameters* out);

// Tells the key units of a video stream: H.264, HEVC and MPEG-2 video by
// their first picture's header (an IDR or a slice behind a recovery-point
// SEI, an IRAP picture, an I picture), which lies in the unit's first bytes;
// other codecs by their libavcodec parser, which reads the whole unit.
class McMuxKeyFinder {
 public:
  explicit McMuxKeyFinder(AVCodecID codec);
  ~McMuxKeyFinder();
  McMuxKeyFinder(const McMuxKeyFinder&) = delete;
  McMuxKeyFinder& operator=(const McMuxKeyFinder&) = delete;

  // Whether a decoder can start at the unit; lengthPrefixed: H.264 or HEVC
  // NAL units behind 4-byte lengths instead of start codes.
  [[nodiscard]] bool IsKey(const std::uint8_t* data, std::size_t size, bool lengthPrefixed = false);

 private:
  const AVCodecID codec_;
  AVCodecParserContext* parser_ = nullptr;
  AVCodecContext* context_ = nullptr;
};

// Whether an AAC unit carries an ADTS header.
bool IsAdts(const std::uint8_t* data, std::size_t size);

}  // namespace platform::codecsdk
