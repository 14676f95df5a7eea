/*
 * Checks the exported encoder questions from two sides. Caps runs the probe program in a child
 * process with one capability set and hands back its output, which the tests compare with expected
 * record lines plus the tail that Others builds. The last test instead loads the library into the
 * test process and calls its exports by name. The child is needed because the answers are kept for
 * the life of a process: its output reports one run per vendor however often it asked.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "HwEncodeProbe.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RunProgram.h"

namespace {

std::string Caps(const std::string& set, int threads = 1) {
  const ProgramResult result = RunProgram({VYRA_TEST_PROBE_PROGRAM, set, std::to_string(threads)});
  EXPECT_EQ(result.exitCode, 0) << set << result.errors;
  // The probe logs nothing, whatever it finds.
  EXPECT_EQ(result.errors, "") << set;
  return result.output;
}

// The emulated device offers NVENC and AMF for the three codecs, the
// machine neither; no CUDA runtime is installed.
std::string Others(const std::string& set) {
  // With "none" the program leaves the emulation switch alone, so both vendors answer 0; the other
  // sets turn the device on and change its VPL settings, which leaves these two lines as they are.
  const std::string vendors = set == "none" ? "nvenc 0 0 0\nvce 0 0 0\n" : "nvenc 1 1 1\nvce 1 1 1\n";
  return vendors + "cuda 0\nruns 1 1 1\n";
}

TEST(HwEncodeProbe, CapabilitySetsGiveTheirRecordsOneProcessEach) {
  const struct {
    const char* set;
    const char* records;
  } cases[] = {
      // The machine's own runtime: none here, and the soft implementation is never hardware.
      {"none", "MPEG2 -\nVP9 -\nH264 -\nHEVC -\nAV1 -\n"},
      {"full", "MPEG2 b1 i1 c0 y0\nVP9 b1 i0 c0 y0\nH264 b1 i1 c1 y0\nHEVC b1 i0 c1 y1\nAV1 b1 i0 c0 y0\n"},
      {"no-b-frames", "MPEG2 b0 i1 c0 y0\nVP9 b0 i0 c0 y0\nH264 b0 i1 c1 y0\nHEVC b0 i0 c1 y1\nAV1 b0 i0 c0 y0\n"},
      {"no-interlace", "MPEG2 b1 i0 c0 y0\nVP9 b1 i0 c0 y0\nH264 b1 i0 c1 y0\nHEVC b1 i0 c1 y1\nAV1 b1 i0 c0 y0\n"},
      {"no-422", "MPEG2 b1 i1 c0 y0\nVP9 b1 i0 c0 y0\nH264 b1 i1 c1 y0\nHEVC b1 i0 c1 y0\nAV1 b1 i0 c0 y0\n"},
      // 1088 rows are past what the device takes: no codec is usable.
      {"small", "MPEG2 -\nVP9 -\nH264 -\nHEVC -\nAV1 -\n"},
      {"refuse-h264", "MPEG2 b1 i1 c0 y0\nVP9 b1 i0 c0 y0\nH264 -\nHEVC b1 i0 c1 y1\nAV1 b1 i0 c0 y0\n"},
      // A warning keeps the codec usable but counts as no for every feature.
      {"warn", "MPEG2 b0 i0 c0 y0\nVP9 b0 i0 c0 y0\nH264 b0 i0 c1 y0\nHEVC b0 i0 c1 y0\nAV1 b0 i0 c0 y0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Caps(c.set), c.records + Others(c.set)) << c.set;
}

TEST(HwEncodeProbe, EightThreadsAskingAtOnceGetOneProbeRun) {
  // The eight threads race on the H264 question before the program prints anything, so a count of
  // 1 for the first number means they shared one run.
  const std::string output = Caps("full", 8);
  EXPECT_NE(output.find("runs 1 1 1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("H264 b1 i1 c1 y0\n"), std::string::npos) << output;
}

TEST(HwEncodeProbe, TheLibraryAnswersFalseWithoutTheSwitchAndLeavesBuffersAlone) {
  // Must come before the first call into the library, since the answer found then is kept.
  unsetenv("VYRA_TEST_EMULATED_GPU");
  void* library = dlopen(VYRA_TEST_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library) << dlerror();
  for (const char* name :
       {"CanUseQsvHardwareMPEG2", "CanUseQsvHardwareVP9", "CanUseQsvHardwareH264", "CanUseQsvHardwareHEVC",
        "CanUseQsvHardwareAV1", "CanUseNvEncHardwareH264", "CanUseNvEncHardwareHEVC", "CanUseNvEncHardwareAV1",
        "CanUseVceEncHardwareH264", "CanUseVceEncHardwareHEVC", "CanUseVceEncHardwareAV1", "CanUseCudaHardware"}) {
    const auto canUse = reinterpret_cast<BOOL (*)()>(dlsym(library, name));
    ASSERT_TRUE(canUse) << name;
    EXPECT_EQ(canUse(), FALSE) << name;
    // The second call checks the kept answer, where the first one may have run the probe.
    EXPECT_EQ(canUse(), FALSE) << name;
  }
  for (const char* name : {"GetQsvEncHardwareMPEG2Caps", "GetQsvEncHardwareVP9Caps", "GetQsvEncHardwareH264Caps",
                           "GetQsvEncHardwareHEVCCaps", "GetQsvEncHardwareAV1Caps", "GetNvEncHardwareH264Caps",
                           "GetNvEncHardwareHEVCCaps", "GetNvEncHardwareAV1Caps", "GetVceEncHardwareH264Caps",
                           "GetVceEncHardwareHEVCCaps", "GetVceEncHardwareAV1Caps"}) {
    const auto get = reinterpret_cast<BOOL (*)(HW_ENCODER_CAPS*)>(dlsym(library, name));
    ASSERT_TRUE(get) << name;
    HW_ENCODER_CAPS caps;
    // A non-zero fill shows a refused call that clears the buffer, which a zeroed one would hide.
    std::memset(&caps, 0x5A, sizeof caps);
    EXPECT_EQ(get(&caps), FALSE) << name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&caps);
    for (std::size_t i = 0; i < sizeof caps; ++i) ASSERT_EQ(bytes[i], 0x5A) << name << " byte " << i;
  }
  dlclose(library);
}

}  // namespace
