#pragma once
// The records both multiplexers of the codec SDK take (Mp4Mux.h,
// Mpeg2Mux.h): the stream types, the announcement of an access unit and
// the answer to a unit left out.

#include <cstddef>
#include <cstdint>

namespace platform::codecsdk {

// Stream types of the MP4 and MPEG-2 multiplexers.
enum McMuxStreamType : std::int32_t {
  McMuxStream_Mpeg2Video = 3,
  McMuxStream_H264 = 10,
  McMuxStream_Hevc = 13,
  McMuxStream_Av1 = 41,
  McMuxStream_MpegAudio = 132,
  McMuxStream_Aac = 140,
  McMuxStream_AacRaw = 143,
};

// The announcement of one access unit: its bytes are the next length bytes
// of the FIFO, or, when data is set, the length bytes there, read before
// the announcement is answered.
constexpr std::uint32_t McMuxUnitCode = 0xF001000;
struct McMuxUnitInfo {
  std::int64_t start;  // presentation time, 27 MHz
  std::int64_t stop;   // not read
  std::uint32_t length;
  std::uint8_t shownFromValid;  // non-zero: shownFrom is valid
  std::uint8_t timeValid;       // non-zero: start is valid
  std::uint8_t reserved22[2];
  // MP4: where the file starts to be shown; units shown before it are
  // decoded only, hidden by the edit list.
  std::int64_t shownFrom;
  // MP4: where the file stops being shown; units shown from it on are
  // decoded only, for the units before it that refer to them.
  std::int64_t shownUntil;
  std::uint8_t shownUntilValid;  // non-zero: shownUntil is valid
  // H.264 and HEVC: non-zero when the unit's NAL units stand behind 4-byte
  // lengths, as in an MP4 sample, instead of start codes.
  std::uint8_t lengthPrefixed;
  std::uint8_t reserved42[6];
  const std::uint8_t* data;  // null: the bytes are in the FIFO
  std::uint8_t reserved56[16];
};
static_assert(sizeof(McMuxUnitInfo) == 72);
static_assert(offsetof(McMuxUnitInfo, shownUntil) == 32);
static_assert(offsetof(McMuxUnitInfo, shownUntilValid) == 40);
static_assert(offsetof(McMuxUnitInfo, lengthPrefixed) == 41);
static_assert(offsetof(McMuxUnitInfo, length) == 16);
static_assert(offsetof(McMuxUnitInfo, shownFrom) == 24);
static_assert(offsetof(McMuxUnitInfo, data) == 48);
// The audio form: an AacAudioUnitInfo (AacAudioUnit.h) with the time.
constexpr std::uint32_t McMuxAudioUnitCode = 0xF0002;
// The answer to an announcement whose unit was left out (damaged, or not
// taken by the container); the multiplexer goes on. Any other non-zero
// answer is a failure of the multiplexer.
constexpr std::uint32_t McMuxUnitRefused = 2;

}  // namespace platform::codecsdk
