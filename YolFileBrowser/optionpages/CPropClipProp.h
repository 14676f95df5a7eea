#pragma once
// The page that chooses how a patient's age is shown: at the time of the
// recording or today. The value lives in the player settings that the
// browser settings object holds.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/ui/CPropPage.h"

class QComboBox;

class CPropClipProp final : public CPropPage {
 public:
  explicit CPropClipProp(std::shared_ptr<CBrowserSetting> setting, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  std::shared_ptr<CBrowserSetting> setting_;
  QComboBox* ageBox_;
};
