#pragma once
// The page of the information tab: how a patient's age is shown.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;

class CPropInfoTab final : public CPropPage {
 public:
  explicit CPropInfoTab(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* ageBox_;
};
