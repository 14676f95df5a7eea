#pragma once
// The page that chooses the clip view the browser opens with.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/ui/CPropPage.h"

class QComboBox;

class CPropStartup final : public CPropPage {
 public:
  explicit CPropStartup(std::shared_ptr<CBrowserSetting> setting, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  std::shared_ptr<CBrowserSetting> setting_;
  QComboBox* viewBox_;
};
