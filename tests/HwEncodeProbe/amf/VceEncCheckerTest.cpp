/*
 * Runs the AMF checker against an emulated device and compares its records with those expected for
 * each set of component settings. A ProbeCase carries the settings, the flags expected per codec
 * and the instance numbers the probe should have selected on the way. The emulated settings and
 * the list of selections are shared by the whole process, so the test applies the settings and
 * empties the list before it probes, then reads the list and puts the defaults back. A separate
 * test covers the case where the device is switched off.
 */
#include "HwEncodeProbe/amf/CVceEncChecker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../CapsRecordChecks.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"

namespace {

using platform::hw::EmulatedAmfSettings;

// One row of the table below. The name also becomes the test's name, so it must be unique and made
// of letters and digits.
struct ProbeCase {
  const char* name;
  EmulatedAmfSettings settings;
  // An empty value means that the checker must hold no record for the codec, which differs from a
  // record whose flags are all 0.
  std::optional<CapsFlags> h264, hevc, av1;
  // The instance-select values set on the components, in order.
  std::vector<std::int64_t> selections;
};

// Starts from the defaults and lets the row change one setting. The lambdas capture nothing, so
// they convert to this plain function pointer.
EmulatedAmfSettings With(void (*change)(EmulatedAmfSettings&)) {
  EmulatedAmfSettings settings;
  change(settings);
  return settings;
}

class VceEncCheckerSets : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(VceEncCheckerSets, RecordsFollowTheComponentsAndTheirCapabilities) {
  const ProbeCase& set = GetParam();
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  platform::hw::SetEmulatedAmfSettings(set.settings);
  // The result is dropped on purpose: taking the list here removes what earlier probes left, so
  // the comparison at the end sees the selections of this probe.
  platform::hw::TakeEmulatedAmfInstanceSelections();
  {
    // The inner block ends the checker's life before the settings are reset below.
    CVceEncChecker checker;
    EXPECT_EQ(checker.Probe(), S_OK);
    // Pairs each codec with a pointer into the row, so an empty expectation can be passed on as
    // well as a filled one.
    const std::pair<VceEncProbeCodec, const std::optional<CapsFlags>*> codecs[] = {
        {VceEncProbeCodec::H264, &set.h264}, {VceEncProbeCodec::Hevc, &set.hevc}, {VceEncProbeCodec::Av1, &set.av1}};
    ASSERT_NO_FATAL_FAILURE(ExpectCapsRecords<VceEncCapsRecord>(checker, codecs));
  }
  EXPECT_EQ(platform::hw::TakeEmulatedAmfInstanceSelections(), set.selections);
  platform::hw::SetEmulatedAmfSettings({});
}

// The flags stand for B-frames, interlaced, CABAC and 4:2:2, in that order. H264 has CABAC set in
// each row that gives it a record.
constexpr CapsFlags kH264{1, 0, 1, 0};
constexpr CapsFlags kOther{0, 0, 0, 0};

// Two instances give 0, 1 for each of the three codecs, hence 0, 1, 0, 1, 0, 1; with one instance
// nothing is selected. A missing count also means one instance, whereas a count of 0 that was read
// removes all three codecs. The value 1 << 32 guards the order of checks: cut to 32 bits first it
// would become 0 and look like no instance at all.
INSTANTIATE_TEST_SUITE_P(
    CapabilitySets, VceEncCheckerSets,
    ::testing::Values(ProbeCase{"Defaults", {}, kH264, kOther, kOther, {}},
                      ProbeCase{"NoAv1Component",
                                With([](EmulatedAmfSettings& s) { s.av1Encoder = false; }),
                                kH264,
                                kOther,
                                std::nullopt,
                                {}},
                      ProbeCase{"NoBFrames",
                                With([](EmulatedAmfSettings& s) { s.bFrames = false; }),
                                CapsFlags{0, 0, 1, 0},
                                kOther,
                                kOther,
                                {}},
                      ProbeCase{"BFramesAsInteger",
                                With([](EmulatedAmfSettings& s) { s.bFramesAsInteger = true; }),
                                kH264,
                                kOther,
                                kOther,
                                {}},
                      ProbeCase{"InterlacedInput",
                                With([](EmulatedAmfSettings& s) { s.interlacedInput = true; }),
                                CapsFlags{1, 1, 1, 0},
                                CapsFlags{0, 1, 0, 0},
                                CapsFlags{0, 1, 0, 0},
                                {}},
                      ProbeCase{"NoInstanceKey",
                                With([](EmulatedAmfSettings& s) { s.encoderInstances = std::nullopt; }),
                                kH264,
                                kOther,
                                kOther,
                                {}},
                      ProbeCase{"TwoInstances",
                                With([](EmulatedAmfSettings& s) { s.encoderInstances = 2; }),
                                kH264,
                                kOther,
                                kOther,
                                {0, 1, 0, 1, 0, 1}},
                      // A count no hardware has is taken as unread: one instance.
                      ProbeCase{"NegativeInstances",
                                With([](EmulatedAmfSettings& s) { s.encoderInstances = -2; }),
                                kH264,
                                kOther,
                                kOther,
                                {}},
                      ProbeCase{"HugeInstances",
                                With([](EmulatedAmfSettings& s) { s.encoderInstances = 100000; }),
                                kH264,
                                kOther,
                                kOther,
                                {}},
                      ProbeCase{"InstancesPast32Bits",
                                With([](EmulatedAmfSettings& s) { s.encoderInstances = std::int64_t{1} << 32; }),
                                kH264,
                                kOther,
                                kOther,
                                {}},
                      // No hardware instance: nothing can encode, so no codec is usable.
                      ProbeCase{"ZeroInstances",
                                With([](EmulatedAmfSettings& s) { s.encoderInstances = 0; }),
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Here the switch is set to "0", so the probe fails as a whole and each codec must answer no to
// both questions.
TEST(VceEncChecker, WithoutTheRuntimeNothingIsRecorded) {
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "0");
  CVceEncChecker checker;
  EXPECT_EQ(checker.Probe(), E_FAIL);
  for (const VceEncProbeCodec codec : {VceEncProbeCodec::H264, VceEncProbeCodec::Hevc, VceEncProbeCodec::Av1}) {
    VceEncCapsRecord record{};
    EXPECT_FALSE(checker.Has(codec));
    EXPECT_FALSE(checker.CopyCaps(codec, &record));
  }
}

}  // namespace
