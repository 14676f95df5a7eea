#pragma once
// The page of the player's automatic termination after a time without use.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QSpinBox;

class CPropGeneral final : public CPropPage {
 public:
  explicit CPropGeneral(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QCheckBox* terminateCheck_;
  QSpinBox* minutesEdit_;
  QWidget* minutesLabel_;
};
