/*
 * Checks how the environment switch chooses between the emulated GPU and the regular driver, and
 * that settings made through the linked library reach callers of the entry points. The switch is
 * set first in each test, then the driver or entry points are fetched and compared with what the
 * linked copy gives.
 */
#include "platform/hw/EmulatedGpuDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/hw/CudaDriver.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"

// The emulated GPU's entry point, in the copy this program links.
extern "C" const platform::hw::EmulatedGpuDriver* GetEmulatedGpuDriver();

namespace {

TEST(EmulatedGpuDriver, OnlyTheSwitchSetToOneLoadsTheCopyThisProgramLinks) {
  const struct {
    std::optional<std::string> value;
    bool emulated;
  } cases[] = {{std::nullopt, false}, {"0", false}, {"", false}, {"yes", false}, {"1", true}};
  // Each round has a ScopedEnvironment of its own, so no value carries over to the next.
  for (const auto& c : cases) {
    ScopedEnvironment environment;
    environment.Set(platform::hw::kEmulatedGpuVariable, c.value);
    const platform::hw::EmulatedGpuDriver* driver = platform::hw::ActiveEmulatedGpuDriver();
    EXPECT_EQ(driver, c.emulated ? GetEmulatedGpuDriver() : nullptr) << c.value.value_or("(unset)");
    EXPECT_EQ(platform::hw::CurrentCudaDriver().cuda == GetEmulatedGpuDriver()->cudaFunctions(), c.emulated)
        << c.value.value_or("(unset)");
  }
}

// What a test sets on the library it links is what the product's callers
// of the vendors' entry points meet.
TEST(EmulatedGpuDriver, SettingsGivenToTheLinkedLibraryHoldForTheProductsEntryPoints) {
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, std::string("1"));
  const platform::hw::EmulatedNvencSettings defaults = platform::hw::GetEmulatedNvencSettings();
  platform::hw::EmulatedNvencSettings settings = defaults;
  // This is 194: major version 12 above the low four bits, minor version 2 in them.
  settings.maxApiVersion = (12u << 4) | 2u;
  platform::hw::SetEmulatedNvencSettings(settings);
  const platform::hw::NvEncodeEntryPoints entry = platform::hw::CurrentNvEncodeEntryPoints();
  ASSERT_TRUE(entry.getMaxSupportedVersion);
  std::uint32_t version = 0;
  EXPECT_EQ(entry.getMaxSupportedVersion(&version), NV_ENC_SUCCESS);
  EXPECT_EQ(version, settings.maxApiVersion);
  // The settings belong to the library and outlast the test, so later tests need the defaults
  // back.
  platform::hw::SetEmulatedNvencSettings(defaults);
}

}  // namespace
