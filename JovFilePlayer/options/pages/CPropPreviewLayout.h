#pragma once
// The page of the preview layout and the selected channel the player starts
// with.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;

class CPropPreviewLayout final : public CPropPage {
 public:
  explicit CPropPreviewLayout(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  // "Same as the display channel when closing" = 0, then "Channel 1" = 1 to "Channel 4" = 4.
  void FillChannels();

  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* layoutBox_;
  QComboBox* channelBox_;
};
