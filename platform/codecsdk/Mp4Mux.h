#pragma once
// The codec SDK's MP4 multiplexer, over libavformat's "mp4": elementary
// streams come in through FIFO pairs (common/codecsdk/FifoBuf.h) whose reading half
// the multiplexer takes at add time, the file goes out through the buffer
// stream given at init. The caller copies an access unit into a FIFO and
// announces it through the writing half's auxiliary information
// (McMuxUnitCode with an McMuxUnitInfo, or McMuxAudioUnitCode with an
// AacAudioUnitInfo); the multiplexer takes the unit out of the FIFO and
// writes it during that call. Announcements of different streams may come
// from different threads; the multiplexer serialises them.
// H.264 and HEVC units are Annex B byte streams, AV1 units low-overhead OBU
// streams, AAC units ADTS frames (their headers are dropped in the file) or
// raw frames; video units come in decode order with presentation times.
// With fast start the index goes in front of the media data when the file
// is finished: the writer's file is read back by its path (the buffer
// stream's McAuxInfo_FilePath) and rewritten in place.

#include <cstddef>
#include <cstdint>

#include "platform/codecsdk/BufferStream.h"
#include "platform/codecsdk/McCallbacks.h"

namespace platform::codecsdk {

struct Mp4MuxSettings {
  std::uint8_t reserved0[68];
  std::int32_t fastStart;  // 1: index in front, written by the done call
  const char* workFolder;  // UTF-8; kept for the rewrite, may be null
  std::uint8_t reserved80[60];
  std::int32_t syncMode;
  std::uint8_t reserved144[112];
};
static_assert(sizeof(Mp4MuxSettings) == 256);
static_assert(offsetof(Mp4MuxSettings, fastStart) == 68);
static_assert(offsetof(Mp4MuxSettings, syncMode) == 140);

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

struct Mp4MuxStreamSettings {
  std::int32_t reserved0;
  std::int32_t streamType;  // McMuxStreamType
  std::uint8_t reserved8[320];
};
static_assert(sizeof(Mp4MuxStreamSettings) == 328);

// The announcement of one access unit: its bytes are the next length bytes
// of the FIFO.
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
  std::uint8_t reserved41[31];
};
static_assert(sizeof(McMuxUnitInfo) == 72);
static_assert(offsetof(McMuxUnitInfo, shownUntil) == 32);
static_assert(offsetof(McMuxUnitInfo, shownUntilValid) == 40);
static_assert(offsetof(McMuxUnitInfo, length) == 16);
static_assert(offsetof(McMuxUnitInfo, shownFrom) == 24);
// The audio form: an AacAudioUnitInfo (AacEncoder.h) with the time.
constexpr std::uint32_t McMuxAudioUnitCode = 0xF0002;
// The answer to an announcement whose unit was left out (damaged, or not
// taken by the container); the multiplexer goes on. Any other non-zero
// answer is a failure of the multiplexer.
constexpr std::uint32_t McMuxUnitRefused = 2;

struct Mp4Mux;

}  // namespace platform::codecsdk

// Fills the settings: no fast start, sync mode 2.
void mp4MuxDefaults(platform::codecsdk::Mp4MuxSettings* settings, int preset);
// 0 when the settings can be used.
int mp4MuxChkSettings(const platform::codecsdk::McCallbacks* callbacks,
                      const platform::codecsdk::Mp4MuxSettings* settings, int options, int reserved);
// Null on failure. The callbacks must outlive the multiplexer.
platform::codecsdk::Mp4Mux* mp4MuxNew(const platform::codecsdk::McCallbacks* callbacks, int options,
                                      const platform::codecsdk::Mp4MuxSettings* settings);
int mp4MuxInitStream(platform::codecsdk::Mp4Mux* mux, int options, platform::codecsdk::BufferStream* output);
// fifoRead is the reading half of a FIFO pair; its user slot (reserved10)
// and auxiliary-information hook become the multiplexer's until the free.
int mp4MuxAddStream(platform::codecsdk::Mp4Mux* mux, const platform::codecsdk::Mp4MuxStreamSettings* settings,
                    platform::codecsdk::BufferStream* fifoRead);
// Writes what is held and finishes the file; non-zero when the file could
// not be finished (a refused write, a stream that could not be set up).
int mp4MuxDone(platform::codecsdk::Mp4Mux* mux, int abort);
void mp4MuxFree(platform::codecsdk::Mp4Mux* mux);
