// Applies one capability set to the emulated GPU (or none: the machine's
// own runtime), asks the Quick Sync exports from that many threads at once,
// and prints one line per codec ("H264 b1 i1 c1 y0", or "H264 -" without a
// record), the other vendors' and CUDA's answers and how often each probe ran.
//   HwEncodeProbeCaps <set> [threads]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HwEncodeProbe.h"
#include "HwEncodeProbe/probe/ProbeCaches.h"
#include "platform/hw/Vpl.h"
#include "platform/hw/emulated/EmulatedGpu.h"

namespace {

bool Apply(const std::string& set) {
  if (set == "none") return true;
  setenv(platform::hw::kEmulatedGpuVariable, "1", 1);
  platform::hw::EmulatedVplSettings caps;
  if (set == "no-b-frames") {
    caps.encodeBFrames = false;
  } else if (set == "no-interlace") {
    caps.encodeInterlace = false;
  } else if (set == "no-422") {
    caps.encode422TenBit = false;
  } else if (set == "small") {
    caps.encodeMaxWidth = 1280;
    caps.encodeMaxHeight = 720;
  } else if (set == "refuse-h264") {
    caps.refusedEncodeCodec = MFX_CODEC_AVC;
  } else if (set == "warn") {
    caps.encodeQueriesWarn = true;
  } else if (set != "full") {
    return false;
  }
  platform::hw::SetEmulatedVplSettings(caps);
  return true;
}

void Print(const char* name, BOOL (*canUse)(), BOOL (*get)(HW_ENCODER_CAPS*)) {
  HW_ENCODER_CAPS caps;
  std::memset(&caps, 0xAB, sizeof caps);
  const BOOL copied = get(&caps);
  if (canUse() != copied) std::printf("%s disagrees\n", name);
  if (!copied) {
    // A refused copy leaves the buffer as it was.
    for (std::size_t i = 0; i < sizeof caps; ++i)
      if (reinterpret_cast<const unsigned char*>(&caps)[i] != 0xAB) std::printf("%s buffer written\n", name);
    std::printf("%s -\n", name);
    return;
  }
  for (BYTE reserved : caps.Reserved)
    if (reserved) std::printf("%s reserved not zero\n", name);
  std::printf("%s b%d i%d c%d y%d\n", name, caps.bBFrames, caps.bInterlaced, caps.bCabac, caps.bYuv422);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !Apply(argv[1])) return 2;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
  std::vector<std::thread> askers;
  for (int i = 0; i < threads; ++i) askers.emplace_back([] { CanUseQsvHardwareH264(); });
  for (auto& asker : askers) asker.join();
  Print("MPEG2", CanUseQsvHardwareMPEG2, GetQsvEncHardwareMPEG2Caps);
  Print("VP9", CanUseQsvHardwareVP9, GetQsvEncHardwareVP9Caps);
  Print("H264", CanUseQsvHardwareH264, GetQsvEncHardwareH264Caps);
  Print("HEVC", CanUseQsvHardwareHEVC, GetQsvEncHardwareHEVCCaps);
  Print("AV1", CanUseQsvHardwareAV1, GetQsvEncHardwareAV1Caps);
  std::printf("nvenc %d %d %d\n", CanUseNvEncHardwareH264(), CanUseNvEncHardwareHEVC(), CanUseNvEncHardwareAV1());
  std::printf("vce %d %d %d\n", CanUseVceEncHardwareH264(), CanUseVceEncHardwareHEVC(), CanUseVceEncHardwareAV1());
  std::printf("cuda %d\n", CanUseCudaHardware());
  std::printf("runs %d %d %d\n", VendorProbeRuns(ProbeVendor::Qsv), VendorProbeRuns(ProbeVendor::NvEnc),
              VendorProbeRuns(ProbeVendor::Vce));
  return 0;
}
