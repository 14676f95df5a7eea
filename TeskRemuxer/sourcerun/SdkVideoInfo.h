#pragma once
// The remux record of a video stream the codec SDK's demuxers describe: its
// format's fields lie at the same places.

#include <cstring>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "platform/codecsdk/records/VideoFormat.h"

inline RemuxVideoInfo VideoInfoOf(const platform::codecsdk::McVideoFormat& format) {
  RemuxVideoInfo info{};
  static_assert(sizeof format <= sizeof info);
  std::memcpy(&info, &format, sizeof format);
  return info;
}
