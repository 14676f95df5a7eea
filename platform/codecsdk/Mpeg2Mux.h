#pragma once
// The codec SDK's MPEG-2 multiplexer, over libavformat's "vob" (program
// stream, preset 2) and "mpegts" (transport stream, preset 5), fed the way
// Mp4Mux.h describes: FIFO pairs announced unit by unit, the output through
// the buffer stream given at init. A constant-rate transport stream takes
// its mux rate from the first second of its streams, with room to spare.

#include <cstddef>
#include <cstdint>

#include "platform/codecsdk/Mp4Mux.h"
#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

enum Mpeg2MuxPreset : int {
  Mpeg2MuxPreset_ProgramStream = 2,
  Mpeg2MuxPreset_TransportStream = 5,
};

struct Mpeg2MuxSettings {
  std::int32_t preset;  // Mpeg2MuxPreset
  std::uint8_t reserved4[56];
  std::int32_t variableRate;  // transport stream: 1 no padding, 0 a constant mux rate
  std::uint8_t reserved64[4];
  std::int32_t options;
  std::uint8_t reserved72[184];
};
static_assert(sizeof(Mpeg2MuxSettings) == 256);
static_assert(offsetof(Mpeg2MuxSettings, variableRate) == 60);
static_assert(offsetof(Mpeg2MuxSettings, options) == 68);

constexpr std::int32_t Mpeg2MuxStreamKind_Video = 0x10000;
constexpr std::int32_t Mpeg2MuxStreamKind_Audio = 0x20000;

#pragma pack(push, 1)
struct Mpeg2MuxStreamSettings {
  std::int32_t reserved0;
  std::int32_t streamType;  // McMuxStreamType
  std::uint8_t reserved8[88];
  std::int32_t streamKind;  // Mpeg2MuxStreamKind_*
  std::uint8_t reserved100[37];
  std::int32_t maxDelayMs;  // how far the multiplexer may hold a unit back
  std::uint8_t reserved141[44];
};
#pragma pack(pop)
static_assert(sizeof(Mpeg2MuxStreamSettings) == 185);
static_assert(offsetof(Mpeg2MuxStreamSettings, streamKind) == 96);
static_assert(offsetof(Mpeg2MuxStreamSettings, maxDelayMs) == 137);

struct Mpeg2MuxProgram {
  std::int32_t reserved0;
  std::int32_t pmtPid;
  std::int32_t programNumber;
  std::int32_t serviceCount;
  std::int32_t firstStreamPid;
  std::uint8_t reserved20[64];
};
static_assert(sizeof(Mpeg2MuxProgram) == 84);

struct Mpeg2Mux;

}  // namespace platform::codecsdk

void mpegOutMP2MuxDefaults(platform::codecsdk::Mpeg2MuxSettings* settings, int preset);
int mpegOutMP2MuxChkSettings(const platform::codecsdk::McCallbacks* callbacks,
                             const platform::codecsdk::Mpeg2MuxSettings* settings, int options, int reserved);
platform::codecsdk::Mpeg2Mux* mpegOutMP2MuxNew(const platform::codecsdk::McCallbacks* callbacks, int options,
                                               const platform::codecsdk::Mpeg2MuxSettings* settings);
int mpegOutMP2MuxInitStream(platform::codecsdk::Mpeg2Mux* mux, int options, platform::codecsdk::BufferStream* output);
// 0 when a stream of these settings can go into a multiplexer of that preset.
int mpegOutMP2MuxCheckConnect(const platform::codecsdk::McCallbacks* callbacks,
                              const platform::codecsdk::Mpeg2MuxStreamSettings* settings, int preset, int options);
int mpegOutMP2MuxAddStream(platform::codecsdk::Mpeg2Mux* mux,
                           const platform::codecsdk::Mpeg2MuxStreamSettings* settings,
                           platform::codecsdk::BufferStream* fifoRead);
// Transport stream only: the program's numbers.
int mpegOutMP2MuxAddProgram(platform::codecsdk::Mpeg2Mux* mux, const platform::codecsdk::Mpeg2MuxProgram* program);
int mpegOutMP2MuxDone(platform::codecsdk::Mpeg2Mux* mux, int abort);
void mpegOutMP2MuxFree(platform::codecsdk::Mpeg2Mux* mux);
