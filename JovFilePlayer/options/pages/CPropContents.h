#pragma once
// The page of the record information area: which tab comes to the front
// after a still capture or an IN/OUT edit, and, with product feature 13,
// several preset lists.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;

class CPropContents final : public CPropPage {
 public:
  CPropContents(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  QCheckBox* stillTabCheck_;
  QCheckBox* inOutTabCheck_;
  QCheckBox* presetsCheck_;
};
