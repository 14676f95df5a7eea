#pragma once
// The page of the movie tab: whether only the selected IN/OUT ranges are
// exported and whether the list offers check boxes to choose them.

#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;

class CPropMovieTab final : public CPropPage {
 public:
  explicit CPropMovieTab(IJovPlayerSetting* settings, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  QCheckBox* selectedOnlyCheck_;
  QCheckBox* checkBoxesCheck_;
};
