// Prints what the export page learns of this machine's hardware encoders,
// in one process per capability set: "h264 <qsv> <nvenc> <vce> hevc <qsv>
// <nvenc> <vce>" with 1 for an encoder that can be used.

#include <cstdio>

#include "JovExEncode/exportpage/HardwareProbe.h"

int main() {
  const HardwareEncoders hardware = ProbeHardwareEncoders();
  std::printf("h264 %d %d %d hevc %d %d %d\n", hardware.qsvH264, hardware.nvencH264, hardware.vceH264, hardware.qsvHevc,
              hardware.nvencHevc, hardware.vceHevc);
  return 0;
}
