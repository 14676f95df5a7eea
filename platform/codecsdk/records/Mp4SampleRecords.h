#pragma once
// What the codec SDK's MP4 stream parser (Mp4StreamParser.h) hands out: a
// sample with its time stamps and flags, and where a seek lands.

#include <cstdint>

namespace platform::codecsdk {

struct Mp4Sample {
  const std::uint8_t* data;  // valid until the next read or seek
  std::uint32_t size;
  std::int64_t presentationTime;
  std::int64_t decodeTime;
  bool sync;
  std::int64_t duration;  // 0 when the file gives none
  // Decoded for the pictures after it but not shown: an edit list leaves
  // its picture out.
  bool hidden;
  // H.264 and HEVC: the sample as the file holds it, its NAL units behind
  // 4-byte lengths (see Mp4StreamParser::HandLengthPrefixed).
  bool lengthPrefixed = false;
};

struct Mp4SeekResult {
  // The sync sample decoding starts from: the next sample read.
  std::int64_t referenceTime;
  // The latest presentation time at or before the target: the picture
  // shown at the target.
  std::int64_t targetTime;
};

}  // namespace platform::codecsdk
