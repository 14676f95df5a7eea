#pragma once
// The options page that chooses the hardware encoder for H.264 and for
// HEVC among those this machine has and the product allows. The hardware
// answers are asked when the page is made; OK stores the chosen devices.
// Runs on the UI thread.

#include <memory>

#include "JovExEncode/exportpage/HardwareEncoder.h"
#include "JovProductPlayerSetting.h"
#include "common/exporters/CExSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;

class CPropEncoder final : public CPropPage {
 public:
  CPropEncoder(std::shared_ptr<CExSetting> settings, IJovProductPlayerSetting* product, HardwareEncoders probed,
               QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  const std::shared_ptr<CExSetting> settings_;
  const platform::ComPtr<IJovProductPlayerSetting> product_;
  const HardwareEncoders probed_;
  QComboBox* h264_;
  QComboBox* hevc_;
};
