#pragma once
// The page that allows several running players and caps their number; the
// change takes effect at the next start.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QSpinBox;

class CPropMultiInstance final : public CPropPage {
 public:
  explicit CPropMultiInstance(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QCheckBox* multipleCheck_;
  QSpinBox* countEdit_;
};
