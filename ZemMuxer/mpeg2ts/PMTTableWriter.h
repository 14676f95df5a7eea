#pragma once
// The program map table of the one program, one packet on the PMT PID,
// without descriptors; a packet holds at most 33 streams.

#include <cstdint>
#include <vector>

#include "ZemMuxer/mpeg2ts/MPEG2TableWriter.h"

namespace UMC {

class PMTTableWriterParams : public MPEG2ChunkWriterParams {
 public:
  static const char* ClassName() { return "PMTTableWriterParams"; }
  bool TryCast(ClassNameFunction name) const override {
    return name == &ClassName || MPEG2ChunkWriterParams::TryCast(name);
  }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || MPEG2ChunkWriterParams::IsKindOf(name);
  }

  std::uint16_t pmtPid = 0;
  std::uint16_t programNumber = 0;
  std::uint32_t streamCount = 0;
  const std::uint32_t* streamTypes = nullptr;  // not owned; copied at Init
  const std::uint32_t* pids = nullptr;         // not owned; copied at Init
  std::uint16_t pcrPid = 0;
};

class PMTTableWriter : public MPEG2TableWriter {
 public:
  static constexpr std::uint32_t kMostStreams = (kTsPacketSize - 5 - 12 - 4) / 5;

  // UMC_ERR_NULL_PTR for foreign parameters, without a data writer or
  // arrays; UMC_ERR_INVALID_PARAMS for no stream or more than a packet
  // holds; UMC_ERR_ALLOC when the copies cannot be made.
  Status Init(MediaReceiverParams* params) override;
  Status Close() override;

 private:
  std::vector<std::uint32_t> streamTypes_;
  std::vector<std::uint32_t> pids_;
};

using TTSPMTTableWriter = TTSTableWriter<PMTTableWriter>;

}  // namespace UMC
