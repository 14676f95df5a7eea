#pragma once
// A transport-stream packet whose sync byte alone was damaged in transit,
// between whole packets, is read as a null packet: the demuxer loses that
// packet and goes on with the next one, instead of hunting for a new start
// among the damaged packet's bytes and losing the stream until it finds
// one. The packet layout (188-byte packets, 192 with a 4-byte time stamp in
// front, or 204) is learnt from the file's first bytes; a file that does
// not begin as a transport stream is left alone.

#include <cstddef>
#include <cstdint>

namespace platform::codecsdk {

class TsSyncRepair {
 public:
  // The bytes read from the file's start.
  void Learn(const std::uint8_t* data, std::size_t size);
  // The bytes read at position, changed in place.
  void Repair(std::int64_t position, std::uint8_t* data, std::size_t size) const;

 private:
  std::int64_t packet_ = 0;  // 0 until a layout is learnt
  std::int64_t syncOffset_ = 0;
};

}  // namespace platform::codecsdk
