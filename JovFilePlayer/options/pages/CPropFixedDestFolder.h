#pragma once
// The page of the application name the player gives the server when it asks
// for fixed destination settings. Takes effect after a restart.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QLineEdit;

class CPropFixedDestFolder final : public CPropPage {
 public:
  explicit CPropFixedDestFolder(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QLineEdit* appNameEdit_;
};
