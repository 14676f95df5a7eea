#pragma once
// The options sheet's last page: the open-source licence text that ships
// beside the program, read-only, read anew each time the page is first
// shown. It has no settings.

#include <filesystem>

#include "common/ui/CPropPage.h"

class QPlainTextEdit;

class CPropLicense final : public CPropPage {
 public:
  // folder holds "License.txt": the program folder unless a test names another.
  explicit CPropLicense(std::filesystem::path folder, QWidget* parent = nullptr);
  CPropLicense();

 protected:
  void OnInitDialog() override;
  void WriteValues() override {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::filesystem::path folder_;
  QPlainTextEdit* textEdit_;
};
