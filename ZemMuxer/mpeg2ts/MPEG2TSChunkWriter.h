#pragma once
// One elementary stream of a transport stream as 188-byte packets, one
// packet a call. Every access unit begins its own PES packet (LPCM behind
// the six bytes of its sub-stream header, samples big-endian); the PCR track
// carries the PCR in the first packet of each access unit, and the muxer
// keeps the PCR interval with adaptation-field-only packets between them.
// The time-stamped variant puts the 4-byte time of the 192-byte types in
// front of every packet.

#include <cstdint>

#include "ZemMuxer/mpeg2chunk/MPEG2ChunkWriter.h"
#include "ZemMuxer/mpeg2ps/MPEG2PSChunkWriter.h"

namespace UMC {

constexpr std::uint32_t kStreamTypeData = 0x06;

class MPEG2TSChunkWriterParams : public MPEG2ChunkWriterParams {
 public:
  static const char* ClassName() { return "MPEG2TSChunkWriterParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MPEG2ChunkWriterParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriterParams::IsKindOf(name);
  }

  std::uint8_t streamId = 0;  // PES stream_id
  std::uint16_t pid = 0;
  bool pcrCarrier = false;
};

class MPEG2TSChunkWriter : public MPEG2ChunkWriter {
 public:
  static const char* ClassName() { return "MPEG2TSChunkWriter"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MPEG2ChunkWriter::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriter::IsKindOf(name);
  }

  // The chunk writer's failures; UMC_ERR_NULL_PTR for foreign parameters.
  Status Init(MediaReceiverParams* params) override;
  Status Close() override;
  // One packet of the first queued access unit.
  Status WriteChunk() override;
  // An adaptation-field-only packet with the PCR of the chunk time.
  Status WritePcrPacket();

  bool CarriesPcr() const { return pcrCarrier_; }
  // The last PCR written in seconds; -1 before the first.
  double LastPcr() const { return lastPcr_; }

 protected:
  // Without a prefix by default; the time-stamped variant sets it.
  bool stamped_ = false;
  bool zeroStamp_ = false;

 private:
  // Header, PCR and stuffing of a packet's adaptation field.
  std::uint32_t WriteAdaptationField(std::uint8_t* out, std::uint8_t length, bool pcr);
  double NextPcr();
  Status PutPacket(std::uint8_t* bytes);

  std::uint16_t pid_ = 0;
  std::uint8_t streamId_ = 0;
  bool pcrCarrier_ = false;
  bool unitStart_ = true;
  std::uint8_t continuity_ = 0;
  double lastPcr_ = kNoTime;
  // LPCM: where the next 320-byte frame begins, counted from the next
  // unit, and the frame number its header carries.
  std::uint32_t framePointer_ = 0;
  std::uint8_t lpcmFrameNumber_ = 0;
};

class MPEG2TTSChunkWriter : public MPEG2TSChunkWriter {
 public:
  explicit MPEG2TTSChunkWriter(bool zeroStamp) {
    stamped_ = true;
    zeroStamp_ = zeroStamp;
  }
};

}  // namespace UMC
