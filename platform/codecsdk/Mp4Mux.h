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
// H.264 and HEVC units are Annex B byte streams (or NAL units behind 4-byte
// lengths, where the announcement says so), AV1 units low-overhead OBU
// streams, AAC units ADTS frames (their headers are dropped in the file) or
// raw frames; video units come in decode order with presentation times.
// With fast start the index goes in front of the media data when the file
// is finished: the writer's file is read back by its path (the buffer
// stream's McAuxInfo_FilePath) and rewritten in place.

#include <cstddef>
#include <cstdint>

#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/McMuxUnits.h"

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

struct Mp4MuxStreamSettings {
  std::int32_t reserved0;
  std::int32_t streamType;  // McMuxStreamType
  std::uint8_t reserved8[320];
};
static_assert(sizeof(Mp4MuxStreamSettings) == 328);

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
