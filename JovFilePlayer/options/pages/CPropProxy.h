#pragma once
// The page of proxy mode: whether proxy channels are used, and whether
// proxy files are played when they exist.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;

class CPropProxy final : public CPropPage {
 public:
  explicit CPropProxy(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QCheckBox* proxyModeCheck_;
  QCheckBox* proxyFileCheck_;
};
