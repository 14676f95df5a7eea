#pragma once
// The page that switches the clip information tooltip of the thumbnail views.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/ui/CPropPage.h"

class QCheckBox;

class CPropTooltip final : public CPropPage {
 public:
  explicit CPropTooltip(std::shared_ptr<CBrowserSetting> setting, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  std::shared_ptr<CBrowserSetting> setting_;
  QCheckBox* tooltipCheck_;
};
