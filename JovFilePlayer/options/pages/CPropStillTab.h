#pragma once
// The page of the still image tab: the text under each still and whether the
// list offers check boxes to choose the stills to export.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QComboBox;

class CPropStillTab final : public CPropPage {
 public:
  explicit CPropStillTab(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* textBox_;
  QCheckBox* checkBoxesCheck_;
};
