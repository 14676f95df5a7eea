#pragma once
// The page of the time-code display: with or without frames, and relative
// or absolute start time (24 or 30 hours with product feature 10).

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;

class CPropTimeCode final : public CPropPage {
 public:
  CPropTimeCode(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* formatBox_;
  QComboBox* startBox_;
};
