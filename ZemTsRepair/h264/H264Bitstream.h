#pragma once
// The header reader over one NAL unit of its own: Load copies the unit once,
// without its emulation-prevention bytes, into word storage, and the reader
// starts after the unit's header byte.

#include <cstdint>
#include <span>
#include <vector>

#include "ZemTsRepair/h264/H264HeadersBitstream.h"
#include "ZemTsRepair/h264/Swapper.h"

namespace UMC {

class H264Bitstream : public H264HeadersBitstream {
 public:
  // The unit's type (the low 5 bits of its first byte); -1 for an empty unit.
  std::int32_t Load(std::span<const std::uint8_t> unit);

 private:
  Swapper2 swapper_;
  std::vector<std::uint32_t> words_;
};

}  // namespace UMC
