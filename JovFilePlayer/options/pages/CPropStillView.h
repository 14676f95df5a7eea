#pragma once
// The page of the still viewer: the size a still first shows at and, with
// product feature 39, the cropping function.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QRadioButton;

class CPropStillView final : public CPropPage {
 public:
  CPropStillView(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  bool HasClipping() const;

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  QRadioButton* fitRadio_;
  QRadioButton* actualRadio_;
  QCheckBox* clippingCheck_;
};
