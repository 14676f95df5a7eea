#pragma once
// The common part of the PAT and PMT writers: one finished 188-byte packet,
// built at Init and written again at every insertion with the next
// continuity counter. The time-stamped variants put the 4-byte time of the
// 192-byte packet types in front of it.

#include <array>
#include <cstdint>

#include "ZemMuxer/mpeg2chunk/MPEG2ChunkWriter.h"

namespace UMC {

constexpr std::uint32_t kTsPacketSize = 188;
constexpr std::uint32_t kTtsPrefixSize = 4;

// The 4 bytes before a 192-byte packet: the low 32 bits of the 27 MHz
// clock, big-endian, or 0 for streams that carry no time there.
std::array<std::uint8_t, kTtsPrefixSize> TimeStampPrefix(double seconds, bool zeroStamp);

class MPEG2TableWriter : public MPEG2ChunkWriter {
 public:
  static const char* ClassName() { return "MPEG2TableWriter"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MPEG2ChunkWriter::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriter::IsKindOf(name);
  }

  Status Close() override;
  // Writes the table's packet; the next one carries the next counter.
  Status WriteChunk() override;

  const std::array<std::uint8_t, kTsPacketSize>& Packet() const { return packet_; }

 protected:
  // Starts the packet: header of the PID with payload_unit_start, pointer
  // field 0, the rest 0xFF.
  void StartPacket(std::uint16_t pid);
  // Ends the section that began at byte 5 and runs to end with its CRC.
  void EndSection(std::uint32_t end);
  Status WritePacket(const std::uint8_t* prefix);

  std::array<std::uint8_t, kTsPacketSize> packet_{};
  std::uint8_t continuity_ = 0;
};

// Time-stamped variant of a table writer: prefix before every packet.
template <typename Table>
class TTSTableWriter : public Table {
 public:
  explicit TTSTableWriter(bool zeroStamp) : zeroStamp_(zeroStamp) {}

  Status WriteChunk() override {
    const std::array<std::uint8_t, kTtsPrefixSize> prefix = TimeStampPrefix(this->chunkTime_, zeroStamp_);
    return this->WritePacket(prefix.data());
  }

 private:
  bool zeroStamp_;
};

}  // namespace UMC
