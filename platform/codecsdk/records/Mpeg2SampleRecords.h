#pragma once
// What the codec SDK's MPEG-2 stream parser (Mpeg2StreamParser.h) hands
// out: a packet with its presentation time, key flag and place in the file.

#include <cstdint>

namespace platform::codecsdk {

struct Mpeg2Sample {
  const std::uint8_t* data;  // valid until the next read or seek
  std::uint32_t size;
  std::int64_t presentationTime;  // -1 when the stream gives none
  bool key;
  // Where in the file the packet begins: the byte offset of the transport
  // packet (its sync byte) or pack that holds its start; -1 unknown.
  std::int64_t position;
};

}  // namespace platform::codecsdk
