#include "HwEncodeProbe/nvenc/CNvEncChecker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/hw/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"

namespace {

using platform::hw::EmulatedNvencSettings;

struct Flags {
  std::int32_t bFrames, interlaced, cabac, yuv422;
};

struct ProbeCase {
  const char* name;
  EmulatedNvencSettings settings;
  HRESULT result;
  std::optional<Flags> h264, hevc, av1;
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
    CNvEncChecker checker;
    EXPECT_EQ(checker.Init(), set.result);
    const std::pair<NvEncProbeCodec, const std::optional<Flags>*> codecs[] = {
        {NvEncProbeCodec::H264, &set.h264}, {NvEncProbeCodec::Hevc, &set.hevc}, {NvEncProbeCodec::Av1, &set.av1}};
    for (const auto& [codec, expected] : codecs) {
      NvEncCapsRecord record;
      std::memset(&record, 0xA5, sizeof record);
      EXPECT_EQ(checker.Has(codec), expected->has_value()) << static_cast<int>(codec);
      ASSERT_EQ(checker.CopyCaps(codec, &record), expected->has_value()) << static_cast<int>(codec);
      if (!expected->has_value()) {
        // A codec without a record leaves the caller's buffer as it was.
        for (const std::uint8_t byte : record.reserved) ASSERT_EQ(byte, 0xA5);
        EXPECT_EQ(record.bBFrames, static_cast<std::int32_t>(0xA5A5A5A5));
        continue;
      }
      const Flags& flags = **expected;
      EXPECT_EQ(record.bBFrames, flags.bFrames) << static_cast<int>(codec);
      EXPECT_EQ(record.bInterlaced, flags.interlaced) << static_cast<int>(codec);
      EXPECT_EQ(record.bCabac, flags.cabac) << static_cast<int>(codec);
      EXPECT_EQ(record.bYuv422, flags.yuv422) << static_cast<int>(codec);
      for (const std::uint8_t byte : record.reserved) ASSERT_EQ(byte, 0);
    }
  }
  platform::hw::SetEmulatedNvencSettings({});
}

INSTANTIATE_TEST_SUITE_P(
    CapabilitySets, NvEncCheckerSets,
    ::testing::Values(ProbeCase{"FullCaps", {}, S_OK, Flags{1, 1, 1, 0}, Flags{1, 0, 0, 1}, Flags{1, 0, 0, 0}},
                      ProbeCase{"No422", With([](EmulatedNvencSettings& s) { s.yuv422 = 0; }), S_OK, Flags{1, 1, 1, 0},
                                Flags{1, 0, 0, 0}, Flags{1, 0, 0, 0}},
                      ProbeCase{"No10Bit", With([](EmulatedNvencSettings& s) { s.tenBit = 0; }), S_OK,
                                Flags{1, 1, 1, 0}, Flags{1, 0, 0, 1}, Flags{1, 0, 0, 0}},
                      ProbeCase{"NoBFrames", With([](EmulatedNvencSettings& s) { s.bFrameRefMode = 0; }), S_OK,
                                Flags{0, 1, 1, 0}, Flags{0, 0, 0, 1}, Flags{0, 0, 0, 0}},
                      ProbeCase{"Api12", With([](EmulatedNvencSettings& s) { s.maxApiVersion = (12u << 4) | 2u; }),
                                E_FAIL, std::nullopt, std::nullopt, std::nullopt},
                      ProbeCase{"Api207", With([](EmulatedNvencSettings& s) { s.maxApiVersion = 207; }), E_FAIL,
                                std::nullopt, std::nullopt, std::nullopt},
                      ProbeCase{"NoAv1", With([](EmulatedNvencSettings& s) { s.av1 = false; }), S_OK, Flags{1, 1, 1, 0},
                                Flags{1, 0, 0, 1}, std::nullopt},
                      ProbeCase{"CabacQueryRefused", With([](EmulatedNvencSettings& s) { s.refusedCapability = 7; }),
                                S_OK, Flags{1, 1, 0, 0}, Flags{1, 0, 0, 1}, Flags{1, 0, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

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
