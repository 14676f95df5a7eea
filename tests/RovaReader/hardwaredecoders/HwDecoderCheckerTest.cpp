// The decoder capability checker: the probes run once, on the first
// request; on this machine none finds hardware and each says why; on the
// emulated GPU every vendor offers its three codecs, and a vendor whose
// probe fails half-way adds none of its bits.

#include <gtest/gtest.h>

#include "HwDecoderStreams.h"
#include "RovaReader/hardwaredecoders/CDecoderChecker.h"
#include "platform/hw/CudaDriver.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

INT Caps(IRovaDecoderChecker* checker) {
  // Starts at -1 so that an expected 0 must have been written by the checker.
  INT caps = -1;
  EXPECT_EQ(checker->GetDecoderCaps(&caps), S_OK);
  return caps;
}

TEST(DecoderCheckerOnThisMachine, FindsNoHardwareOnceAndSaysWhy) {
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaDecoderChecker> checker;
  ASSERT_EQ(CDecoderChecker::CreateInstance(checker.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
  // Creating the checker logs nothing; the lines checked below come from the first request for the
  // capabilities.
  EXPECT_TRUE(logger->Lines().empty());
  EXPECT_EQ(Caps(checker.Get()), 0);
  EXPECT_TRUE(logger->Contains(Level::Info, L"NVIDIA Device could't be found"));
  // With no device found, the NVIDIA probe ends before it gets as far as this line.
  EXPECT_FALSE(logger->Contains(Level::Info, L"InitCuda()"));
  EXPECT_TRUE(logger->Contains(Level::Error, L"LoadLibrary(libamfrt64.so.1) failed"));
  EXPECT_TRUE(logger->Contains(Level::Error, L"QSV hardware session create failed : "));
  // Another run of the probes would log their failures again, so an unchanged count shows that the
  // second answer was a stored one.
  const std::size_t lines = logger->Lines().size();
  EXPECT_EQ(Caps(checker.Get()), 0);
  EXPECT_EQ(logger->Lines().size(), lines);
}

TEST(DecoderCheckerEmulated, ProbesAddTheirBitsOnlyWhenWhole) {
  struct Case {
    const char* name;
    platform::hw::EmulatedNvdecSettings nvdec;
    INT caps;
  };
  // Only the HEVC query fails, yet the whole lowest hex digit is lost, 0x777 becoming 0x770: a
  // probe's bits are added together or not at all.
  platform::hw::EmulatedNvdecSettings hevcQueryFails;
  hevcQueryFails.failingCapsCodec = cudaVideoCodec_HEVC;
  const Case cases[] = {
      {"Everything", {}, 0x777},
      {"NvdecHevcQueryFails", hevcQueryFails, 0x770},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of the checker, so the emulation is on for the first request and outlasts the
    // checker.
    const EmulatedGpuScope gpu(c.nvdec);
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaDecoderChecker> checker;
    ASSERT_EQ(CDecoderChecker::CreateInstance(checker.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    EXPECT_EQ(Caps(checker.Get()), c.caps);
    // Expected in the failing case too, which shows that the probe had already reached the device
    // when its query failed.
    EXPECT_TRUE(logger->Contains(Level::Info, L"cuDeviceGetName() : Emulated NVDEC device"));
  }
}

}  // namespace

namespace {

TEST(DecoderCheckerProbes, BitsAreTheWholeProbesAndAreAskedForOnce) {
  struct Case {
    const char* name;
    // An empty optional is a probe that failed, 0 one that finished and found nothing; neither
    // adds a bit. The Quick Sync probe has no such distinction and returns a plain number.
    std::optional<INT> nvdec;
    std::optional<INT> amd;
    INT quickSync;
    INT caps;
  };
  // The answer is the probes' bits put together: 0x300 from AMD and 0x20 from Quick Sync make
  // 0x320, with the failed NVDEC probe adding nothing.
  const Case cases[] = {
      {"Nothing", std::nullopt, std::nullopt, 0, 0},
      {"NvdecOnly", 0x7, std::nullopt, 0, 0x7},
      {"AmdWithoutHevcAndQuickSyncH264", std::nullopt, 0x300, 0x20, 0x320},
      {"NvdecFoundNoneButAnswered", 0, 0x700, 0x70, 0x770},
      {"Everything", 0x7, 0x700, 0x70, 0x777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int asked[3]{};
    // Each probe counts its call and then, through the comma operator, returns the case's value.
    // They hold `asked` and `c` by reference, so both must outlive the checker.
    DecoderProbes probes{[&] { return ++asked[0], c.nvdec; }, [&] { return ++asked[1], c.amd; },
                         [&] { return ++asked[2], c.quickSync; }};
    ComPtr<IRovaDecoderChecker> checker;
    ASSERT_EQ(platform::CreateComObject<CDecoderChecker>(checker.ReleaseAndGetAddressOf(), platform::NoInit{}, nullptr,
                                                         probes),
              S_OK);
    EXPECT_EQ(asked[0] + asked[1] + asked[2], 0);
    EXPECT_EQ(Caps(checker.Get()), c.caps);
    EXPECT_EQ(Caps(checker.Get()), c.caps);
    // Two requests were made by now, but each probe ran once, including those that returned
    // nothing.
    for (const int count : asked) EXPECT_EQ(count, 1);
  }
}

}  // namespace
