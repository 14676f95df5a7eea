#pragma once
// The page that switches network sharing on or off and names the shared data
// folder. The settings take effect when the browser is started again.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/ui/CPropPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CPropNetwork final : public CPropPage {
 public:
  explicit CPropNetwork(std::shared_ptr<CBrowserSetting> setting, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  // Writes the switch, the folder and the detection switch. The share's user
  // name and password, which this page does not show, stay as stored.
  void WriteValues() override;

 private:
  void EnableShareControls();
  void OnBrowse();

  std::shared_ptr<CBrowserSetting> setting_;
  QCheckBox* enableCheck_;
  QLineEdit* folderEdit_;
  QPushButton* browseButton_;
  QCheckBox* clipDetectCheck_;
};
