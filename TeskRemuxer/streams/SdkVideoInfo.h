#pragma once
// The video record of a stream filled from the codec SDK's description of a
// source's video: the record begins with the same layout, and the rest of it
// (the section length among it) is left zero.

#include <cstring>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "platform/codecsdk/records/VideoFormat.h"

inline RemuxVideoInfo RemuxVideoInfoOf(const platform::codecsdk::McVideoFormat& format) {
  RemuxVideoInfo info{};
  static_assert(sizeof format <= sizeof info);
  std::memcpy(&info, &format, sizeof format);
  return info;
}
