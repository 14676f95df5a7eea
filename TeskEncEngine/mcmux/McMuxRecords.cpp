#include "TeskEncEngine/mcmux/McMuxRecords.h"

#include <cstddef>
#include <cstring>

using platform::codecsdk::McMuxStreamType;

namespace {

// Copies in the machine's byte order and at any alignment. Callers name T to fix the field's
// width, and offset plus that width must stay within 72.
template <typename T>
void Put(std::array<std::uint8_t, 72>& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

// Bytes 8 to 15 and 24 to 71 stay zero.
McAnnouncement VideoAnnouncement(INT64 time, UINT length) {
  McAnnouncement record{platform::codecsdk::McMuxUnitCode, 72, {}};
  Put<std::int64_t>(record.bytes, 0, time);
  Put<std::uint32_t>(record.bytes, 16, length);
  Put<std::uint32_t>(record.bytes, 20, 256);
  return record;
}

McAnnouncement HandedOverAnnouncement(INT64 time, const BYTE* data, UINT length) {
  McAnnouncement record = VideoAnnouncement(time, length);
  Put<const BYTE*>(record.bytes, offsetof(platform::codecsdk::McMuxUnitInfo, data), data);
  return record;
}

// The array is 72 bytes here too, but size limits the record to 16; bytes 4 to 7 stay zero.
McAnnouncement AudioAnnouncement(INT64 time, UINT length) {
  McAnnouncement record{platform::codecsdk::McMuxAudioUnitCode, 16, {}};
  Put<std::uint32_t>(record.bytes, 0, length);
  Put<std::int64_t>(record.bytes, 8, time);
  return record;
}

// There is no failure answer: audio is set as AAC without a look at codec, and a video codec not
// named here becomes MPEG-2 video.
platform::codecsdk::Mp4MuxStreamSettings Mp4StreamSettings(bool video, TeskCodecType codec) {
  platform::codecsdk::Mp4MuxStreamSettings settings{};
  if (!video) {
    settings.streamType = platform::codecsdk::McMuxStream_Aac;
  } else if (codec == TeskCodec_Av1) {
    settings.streamType = platform::codecsdk::McMuxStream_Av1;
  } else if (codec == TeskCodec_Hevc) {
    settings.streamType = platform::codecsdk::McMuxStream_Hevc;
  } else if (codec == TeskCodec_H264) {
    settings.streamType = platform::codecsdk::McMuxStream_H264;
  } else {
    settings.streamType = platform::codecsdk::McMuxStream_Mpeg2Video;
  }
  return settings;
}

bool Mpeg2StreamSettings(bool video, TeskCodecType codec, platform::codecsdk::Mpeg2MuxStreamSettings& out) {
  // Cleared first, so out holds no stale settings when the answer is false, as for AV1.
  out = {};
  McMuxStreamType type{};
  if (video) {
    if (codec == TeskCodec_Mpeg2Video)
      type = platform::codecsdk::McMuxStream_Mpeg2Video;
    else if (codec == TeskCodec_H264)
      type = platform::codecsdk::McMuxStream_H264;
    else if (codec == TeskCodec_Hevc)
      type = platform::codecsdk::McMuxStream_Hevc;
    else
      return false;
  } else {
    if (codec == TeskCodec_MpegAudio)
      type = platform::codecsdk::McMuxStream_MpegAudio;
    else if (codec == TeskCodec_Aac)
      type = platform::codecsdk::McMuxStream_Aac;
    else
      return false;
  }
  out.streamType = type;
  out.streamKind = video ? platform::codecsdk::Mpeg2MuxStreamKind_Video : platform::codecsdk::Mpeg2MuxStreamKind_Audio;
  out.maxDelayMs = 180;
  return true;
}
