#pragma once
// The program association table of a transport stream, one packet on PID 0.

#include <cstdint>

#include "ZemMuxer/mpeg2ts/MPEG2TableWriter.h"

namespace UMC {

struct PATProgram {
  std::uint16_t pmtPid = 0;
  std::uint16_t programNumber = 0;
};

class PATTableWriterParams : public MPEG2ChunkWriterParams {
 public:
  static const char* ClassName() { return "PATTableWriterParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MPEG2ChunkWriterParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriterParams::IsKindOf(name);
  }

  std::uint32_t programCount = 0;
  const PATProgram* programs = nullptr;  // not owned; read at Init
  std::uint16_t transportStreamId = 0;
};

class PATTableWriter : public MPEG2TableWriter {
 public:
  // UMC_ERR_NULL_PTR for foreign parameters, without a data writer or
  // programs; UMC_ERR_INVALID_PARAMS for no program or more than a packet
  // holds.
  Status Init(MediaReceiverParams* params) override;
};

using TTSPATTableWriter = TTSTableWriter<PATTableWriter>;

}  // namespace UMC
