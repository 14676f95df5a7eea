#pragma once
// The records the codec-SDK multiplexers hand the SDK: the announcement of
// each access unit and the stream settings by the encoders' codec types.

#include <array>
#include <cstdint>

#include "TeskCodecType.h"
#include "platform/codecsdk/Mp4Mux.h"
#include "platform/codecsdk/Mpeg2Mux.h"
#include "platform/win/Types.h"

struct McAnnouncement {
  std::uint32_t identifier;
  std::uint32_t size;
  std::array<std::uint8_t, 72> bytes;
};

// 72 bytes, id 0xF001000: the time at byte 0, the length at 16, 256 at 20.
McAnnouncement VideoAnnouncement(INT64 time, UINT length);
// 16 bytes, id 0xF0002: the length at byte 0, the time at 8.
McAnnouncement AudioAnnouncement(INT64 time, UINT length);
// The 72-byte form of VideoAnnouncement for a unit of either stream whose
// bytes the SDK reads where they lie, not from the FIFO: their address at 48.
McAnnouncement HandedOverAnnouncement(INT64 time, const BYTE* data, UINT length);

platform::codecsdk::Mp4MuxStreamSettings Mp4StreamSettings(bool video, TeskCodecType codec);
// False for a codec the MPEG-2 multiplexer does not carry.
bool Mpeg2StreamSettings(bool video, TeskCodecType codec, platform::codecsdk::Mpeg2MuxStreamSettings& out);
