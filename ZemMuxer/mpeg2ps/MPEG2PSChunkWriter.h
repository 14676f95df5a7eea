#pragma once
// One track of an MPEG-2 program stream as packs of a fixed size: pack
// header, the system header when the muxer asks for it, one PES packet of
// this track and, when the data runs short, a padding packet. LPCM and
// AC-3 travel in private stream 1 behind their sub-stream header. Each pack
// is laid out whole and handed to the data writer in one call, so a failed
// write never leaves part of a pack behind the whole ones.

#include <cstdint>
#include <memory>
#include <vector>

#include "ZemMuxer/mpeg2chunk/MPEG2ChunkWriter.h"
#include "ZemMuxer/mpeg2ps/AudioFrameStarts.h"
#include "ZemMuxer/mpeg2ps/LpcmSubHeader.h"
#include "ZemMuxer/mpeg2ps/PackHeaders.h"
#include "ZemMuxer/mpeg2ps/PesHeader.h"

namespace UMC {

constexpr std::uint32_t kStreamTypeAc3 = 0x81;
constexpr std::uint32_t kStreamTypeLpcm = 0x83;
constexpr std::uint8_t kPrivateStream1 = 0xBD;
constexpr std::uint16_t kSmallestPack = 256;

class MPEG2PSChunkWriterParams : public MPEG2ChunkWriterParams {
 public:
  static const char* ClassName() { return "MPEG2PSChunkWriterParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MPEG2ChunkWriterParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriterParams::IsKindOf(name);
  }

  std::uint16_t packSize = 2048;
  std::uint8_t packHeader = 1;
  std::uint32_t streamId = 0;     // PES stream_id
  std::uint32_t subStreamId = 0;  // private stream 1 only
};

class MPEG2PSChunkWriter : public MPEG2ChunkWriter {
 public:
  static const char* ClassName() { return "MPEG2PSChunkWriter"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || MPEG2ChunkWriter::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriter::IsKindOf(name);
  }

  ~MPEG2PSChunkWriter() override;

  // The chunk writer's failures; UMC_ERR_NULL_PTR for foreign parameters,
  // UMC_ERR_ALLOC when the pack cannot be allocated.
  Status Init(MediaReceiverParams* params) override;
  Status Close() override;
  // One pack; UMC_ERR_NOT_ENOUGH_DATA while less than a pack is queued
  // before the end of the stream.
  Status WriteChunk() override;

  // The system header every writer of the stream repeats; UMC_ERR_NULL_PTR
  // without streams.
  Status SetSystemHeader(const SystemHeaderFields& fields);
  // The next pack carries the system header.
  void SetSystemHeaderDue() { systemHeaderDue_ = true; }

 private:
  // What one pack holds besides the headers' fixed parts.
  struct PackLayout {
    MPEG2Chunk chunk;
    PesHeaderFields pes;
    std::uint32_t payload = 0;
    std::uint32_t padding = 0;
    FrameStarts frames;
  };

  Status PrepareChunk(PackLayout& layout);
  std::uint32_t WritePrivateHeader(const PackLayout& layout, std::uint8_t* out) const;

  std::unique_ptr<std::uint8_t[]> pack_;
  std::uint16_t packSize_ = 0;
  bool packHeader_ = false;
  std::uint8_t streamId_ = 0;
  std::uint8_t subStreamId_ = 0;
  std::uint32_t privateHeaderSize_ = 0;
  SystemHeaderFields systemHeader_;
  bool systemHeaderDue_ = false;
  // Where the next audio frame begins, counted from the next payload.
  std::uint32_t framePointer_ = 0;
  std::uint8_t lpcmFrameNumber_ = 0;
};

}  // namespace UMC
