#pragma once
// The player options sheet's last page: the open-source licence text that
// ships beside the program, read-only. It writes no settings.

#include <filesystem>

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QPlainTextEdit;

class CPropLicense final : public CPropPage {
 public:
  // folder holds "License.txt": the program folder unless a test names another.
  CPropLicense(IJovPlayerSetting* settings, std::filesystem::path folder, QWidget* parent = nullptr);
  explicit CPropLicense(IJovPlayerSetting* settings);

 protected:
  void OnInitDialog() override;
  void WriteValues() override {}

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::filesystem::path folder_;
  QPlainTextEdit* textEdit_;
};
