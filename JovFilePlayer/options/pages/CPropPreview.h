#pragma once
// The page of how the preview draws: deinterlacing, the field shown while
// paused, vertical sync and, with product feature 23, the BT.2020 to BT.709
// conversion for display.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QComboBox;

class CPropPreview final : public CPropPage {
 public:
  CPropPreview(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  bool HasColorConversion() const;

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* deinterlaceBox_;
  QComboBox* pauseFieldBox_;
  QCheckBox* vsyncCheck_;
  QCheckBox* colorConvertCheck_;
};
