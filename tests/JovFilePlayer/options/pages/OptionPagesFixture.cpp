/*
 * Opens the real settings over a file in the test's folder, and saves, reopens or resets them so
 * that tests can check what reached the file.
 */
#include "OptionPagesFixture.h"

#include <fstream>
#include <iterator>

#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"

OptionPagesFixture::OptionPagesFixture() : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))) {
  services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
  Reload();
}

void OptionPagesFixture::Reload() {
  if (settings_) {
    EXPECT_EQ(settings_->Save(), S_OK);
  }
  // A pointer taken with Get() before this does not refer to the reopened settings.
  settings_.Reset();
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
}

std::string OptionPagesFixture::SettingsBytes() const {
  std::ifstream file(SettingsFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void OptionPagesFixture::StartAfresh() {
  // With no settings held, Reload skips its Save, which would write the old values back after the
  // remove.
  settings_.Reset();
  std::filesystem::remove(SettingsFile());
  Reload();
}
