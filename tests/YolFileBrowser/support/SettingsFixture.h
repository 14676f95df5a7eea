#pragma once
// What the settings tests share: a data folder, a runtime folder and a
// registry of their own, a product identity, a log, one monitor, and
// queries of the saved file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScopedVariable.h"
#include "SettingsFiles.h"
#include "YolFileBrowser/settings/MonitorList.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

class SettingsFixture : public testing::Test {
 protected:
  // A 1920x1080 monitor at the origin whose work area ends above a 40-pixel panel.
  static MonitorList OneMonitor() {
    return {MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
  }
  static MonitorSource SourceOf(MonitorList monitors) {
    return [monitors] { return monitors; };
  }

  // The string value of the key's element in the saved file (xmllint).
  std::string Stored(const std::filesystem::path& file, const std::string& root, const std::string& path) const {
    return XPathString(file, "/" + root + "/setting/" + path);
  }

  TemporaryFolder data_;
  TemporaryFolder runtime_;
  TemporaryFolder registry_;
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::Utf8ToWide(data_.Path().string()));
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};
