/*
 * A separate program is run to ask the probe library which hardware encoders can be used, and its
 * printed line is read back into a HardwareEncoders. The environment variable for the emulated GPU
 * is set before that program starts. The test then narrows the probed set by the kinds of encoder
 * allowed and checks which device number HEVC and H.264 end up with.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "JovExEncode/exportpage/HardwareEncoder.h"
#include "RovaFileReader.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"

namespace {

std::optional<HardwareEncoders> Probed(const std::optional<std::string>& emulatedGpu) {
  ScopedEnvironment environment;
  environment.Set("VYRA_TEST_EMULATED_GPU", emulatedGpu);
  const ProgramResult result = RunProgram({VYRA_TEST_HARDWARE_OFFER_PROGRAM});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  int answers[6] = {};
  // All six numbers must be read. Any other output gives nullopt, which keeps a failed probe apart
  // from six zeros, the answer for no usable encoder.
  if (std::sscanf(result.output.c_str(), "h264 %d %d %d hevc %d %d %d", &answers[0], &answers[1], &answers[2],
                  &answers[3], &answers[4], &answers[5]) != 6)
    return std::nullopt;
  return HardwareEncoders{answers[0] != 0, answers[1] != 0, answers[2] != 0,
                          answers[3] != 0, answers[4] != 0, answers[5] != 0};
}

TEST(HardwareOffer, WithTheEmulatedHardwareHevcIsOfferedOnEachDeviceTheProductAllows) {
  const auto emulated = Probed("1");
  ASSERT_TRUE(emulated) << "the probe library answers from the program folder";
  EXPECT_TRUE(emulated->qsvHevc && emulated->nvencHevc && emulated->vceHevc);
  EXPECT_TRUE(emulated->qsvH264 && emulated->nvencH264 && emulated->vceH264);

  const struct {
    bool quickSync, nvenc, vce;
    std::optional<INT> hevcDevice;
  } cases[] = {
      {true, true, true, 1},
      {false, true, true, 2},
      {false, false, true, 3},
      {false, false, false, std::nullopt},
  };
  // HEVC moves on to the next allowed device, 1, 2, then 3, and has none when all are ruled out.
  // H.264 asks for device 1 here and falls back to 0 without Quick Sync, even where 2 and 3 are
  // allowed.
  for (const auto& c : cases) {
    const HardwareEncoders allowed = AllowedEncoders(*emulated, c.quickSync, c.nvenc, c.vce);
    EXPECT_EQ(ChooseEncodeDevice(RovaVideo_Hevc, 0, 0, 0, allowed), c.hevcDevice) << c.quickSync << c.nvenc << c.vce;
    EXPECT_EQ(ChooseEncodeDevice(RovaVideo_H264, 0, 1, 0, allowed), c.quickSync ? 1 : 0);
  }
}

}  // namespace
