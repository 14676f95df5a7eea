#pragma once
// How the tracks' codings travel in MPEG-2 systems streams: the stream
// type of the tables and the PES stream_id, and the identifier rows from
// which PIDs, stream_ids and sub-stream ids are handed out.

#include <cstdint>
#include <vector>

#include "common/media/UmcStatus.h"

namespace UMC {

// Codings of the track descriptions.
enum TrackCoding : std::int32_t {
  kAudioLpcm = 0x2,
  kAudioAc3 = 0x4,
  kAudioMpeg1 = 0x100,
  kAudioMpeg2 = 0x200,
  kAudioAac = 0x800,
  kVideoMpeg1 = 17,
  kVideoMpeg2 = 18,
  kVideoMpeg4 = 20,
  kVideoH264 = 384,
  kVideoHevc = 512,
};

struct Coding {
  std::uint32_t streamType = 0;  // 0: not carried
  std::uint8_t streamId = 0;
};

Coding AudioCoding(std::int32_t type);

// The LPCM sub-stream header describes 48 kHz 16-bit stereo only; any other
// format would be played at the wrong rate or width.
bool LpcmDescribable(std::int32_t samplingRate, std::int32_t bitsPerSample, std::int32_t channels);
constexpr std::uint32_t kLpcmBitrate = 48000 * 16 * 2;
Coding VideoCoding(std::int32_t type);

// A range of identifiers and the ones taken.
class IdentifierRow {
 public:
  IdentifierRow(std::uint16_t first, std::uint16_t last) : first_(first), last_(last) {}

  bool Contains(std::int64_t value) const { return value >= first_ && value <= last_; }
  bool IsTaken(std::int64_t value) const;
  // An explicit identifier (marked taken; UMC_ERR_INVALID_PARAMS when out
  // of the row or taken), or with 0 the lowest free one (marked taken only
  // when mark is set; UMC_ERR_INVALID_PARAMS when none is free).
  Status Take(std::int64_t wanted, std::uint16_t& value, bool mark = true);

 private:
  std::uint16_t first_;
  std::uint16_t last_;
  std::vector<std::uint16_t> taken_;
};

}  // namespace UMC
