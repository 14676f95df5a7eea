#pragma once
// The page of where the player creates project files.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;

class CPropProjectFile final : public CPropPage {
 public:
  explicit CPropProjectFile(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QComboBox* destinationBox_;
};
