#pragma once
// The real player settings over a test folder with a product whose feature
// switches the test sets, and lookups of a page's controls by their ids.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/TemporaryFolder.h"

class OptionPagesFixture : public ::testing::Test {
 protected:
  OptionPagesFixture();

  // Saves the settings and reopens them from their file.
  void Reload();
  // Drops the settings and their file and opens the defaults.
  void StartAfresh();
  std::filesystem::path SettingsFile() const { return folder_.File("PlayerSettings.xml"); }
  std::string SettingsBytes() const;

  template <typename Control>
  static Control& ControlOf(QWidget& page, unsigned id) {
    auto* control = page.findChild<Control*>(QString::number(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
  }

  TemporaryFolder folder_;
  ScopedServices services_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
};
