#pragma once
// The options page that chooses how the files of an export of several
// channels are told apart, and whether one channel alone is named the same
// way. Runs on the UI thread.

#include <memory>

#include "common/exporters/CExSetting.h"
#include "common/ui/CPropPage.h"

class QCheckBox;
class QComboBox;

class CPropFileName final : public CPropPage {
 public:
  explicit CPropFileName(std::shared_ptr<CExSetting> settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  const std::shared_ptr<CExSetting> settings_;
  QComboBox* naming_;
  QCheckBox* sameForOneChannel_;
};
