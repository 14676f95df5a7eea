#pragma once
// The page of how still images are captured: the file format (48-bit kinds
// with product feature 35, JPEG XR with feature 36), the interpolation of
// interlaced frames and, with feature 37, the BT.2020 to BT.709 conversion.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QComboBox;

class CPropStillCapture final : public CPropPage {
 public:
  CPropStillCapture(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  bool Feature(INT id) const;
  void FillFormats();

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* formatBox_;
  QComboBox* interpolationBox_;
  QCheckBox* convertCheck_;
};
