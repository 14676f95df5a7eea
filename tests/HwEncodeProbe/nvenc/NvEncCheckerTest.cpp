/*
 * Runs the NVENC checker against an emulated device and compares the result of Init and the
 * records per codec with the expected ones. Each row changes at most one setting, so a difference
 * from FullCaps can be traced to it. The settings are shared by the process and must be in place
 * before Init, and the test puts the defaults back afterwards.
 */
#include "HwEncodeProbe/nvenc/CNvEncChecker.h"

#include <gtest/gtest.h>

#include <optional>

#include "../CapsRecordChecks.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"

namespace {

using platform::hw::EmulatedNvencSettings;

// A row with a failing result expects no record for any codec; a row with S_OK may still leave one
// out, as NoAv1 does.
struct ProbeCase {
  const char* name;
  EmulatedNvencSettings settings;
  HRESULT result;
  std::optional<CapsFlags> h264, hevc, av1;
};

EmulatedNvencSettings With(void (*change)(EmulatedNvencSettings&)) {
  EmulatedNvencSettings settings;
  change(settings);
  return settings;
}

class NvEncCheckerSets : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(NvEncCheckerSets, RecordsFollowTheSessionsCodecsAndCapabilities) {
  const ProbeCase& set = GetParam();
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  platform::hw::SetEmulatedNvencSettings(set.settings);
  {
    // The checker is gone by the time the settings return to their defaults.
    CNvEncChecker checker;
    EXPECT_EQ(checker.Init(), set.result);
    const std::pair<NvEncProbeCodec, const std::optional<CapsFlags>*> codecs[] = {
        {NvEncProbeCodec::H264, &set.h264}, {NvEncProbeCodec::Hevc, &set.hevc}, {NvEncProbeCodec::Av1, &set.av1}};
    ASSERT_NO_FATAL_FAILURE(ExpectCapsRecords<NvEncCapsRecord>(checker, codecs));
  }
  platform::hw::SetEmulatedNvencSettings({});
}

// The flags are B-frames, interlaced, CABAC and 4:2:2. Versions are packed as major << 4 | minor,
// so Api12 is 194 (12.2) and Api207 is 12.15, the last value before 13.0 at 208; both make Init
// fail. A refused capability query costs its own flag and not the codec: H264 keeps its record
// with CABAC at 0. Losing 10 bit changes no flag.
INSTANTIATE_TEST_SUITE_P(
    CapabilitySets, NvEncCheckerSets,
    ::testing::Values(
        ProbeCase{"FullCaps", {}, S_OK, CapsFlags{1, 1, 1, 0}, CapsFlags{1, 0, 0, 1}, CapsFlags{1, 0, 0, 0}},
        ProbeCase{"No422", With([](EmulatedNvencSettings& s) { s.yuv422 = 0; }), S_OK, CapsFlags{1, 1, 1, 0},
                  CapsFlags{1, 0, 0, 0}, CapsFlags{1, 0, 0, 0}},
        ProbeCase{"No10Bit", With([](EmulatedNvencSettings& s) { s.tenBit = 0; }), S_OK, CapsFlags{1, 1, 1, 0},
                  CapsFlags{1, 0, 0, 1}, CapsFlags{1, 0, 0, 0}},
        ProbeCase{"NoBFrames", With([](EmulatedNvencSettings& s) { s.bFrameRefMode = 0; }), S_OK, CapsFlags{0, 1, 1, 0},
                  CapsFlags{0, 0, 0, 1}, CapsFlags{0, 0, 0, 0}},
        ProbeCase{"Api12", With([](EmulatedNvencSettings& s) { s.maxApiVersion = (12u << 4) | 2u; }), E_FAIL,
                  std::nullopt, std::nullopt, std::nullopt},
        ProbeCase{"Api207", With([](EmulatedNvencSettings& s) { s.maxApiVersion = 207; }), E_FAIL, std::nullopt,
                  std::nullopt, std::nullopt},
        ProbeCase{"NoAv1", With([](EmulatedNvencSettings& s) { s.av1 = false; }), S_OK, CapsFlags{1, 1, 1, 0},
                  CapsFlags{1, 0, 0, 1}, std::nullopt},
        ProbeCase{"CabacQueryRefused", With([](EmulatedNvencSettings& s) { s.refusedCapability = 7; }), S_OK,
                  CapsFlags{1, 1, 0, 0}, CapsFlags{1, 0, 0, 1}, CapsFlags{1, 0, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

// Complements the Api rows: here Init fails because the device is switched off, and the outcome
// must be the same.
TEST(NvEncChecker, WithoutTheEmulatedDeviceNothingIsRecorded) {
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "0");
  CNvEncChecker checker;
  EXPECT_EQ(checker.Init(), E_FAIL);
  for (const NvEncProbeCodec codec : {NvEncProbeCodec::H264, NvEncProbeCodec::Hevc, NvEncProbeCodec::Av1}) {
    NvEncCapsRecord record{};
    EXPECT_FALSE(checker.Has(codec));
    EXPECT_FALSE(checker.CopyCaps(codec, &record));
  }
}

}  // namespace
