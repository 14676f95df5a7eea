#pragma once
// The page that chooses whether patient information is masked and which
// clip fields the mask covers. It stores exactly the checks shown, also
// while masking is switched off, and never shows a patient value itself.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QCheckBox;
class QListWidget;
class QPushButton;

class CPropMedicalInfoMaskList final : public CPropPage {
 public:
  CPropMedicalInfoMaskList(std::shared_ptr<CBrowserSetting> setting, IYolColumnTable* columnTable,
                           QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  void FillColumnList();
  void EnableColumnControls();
  void CheckAll(bool checked);

  std::shared_ptr<CBrowserSetting> setting_;
  platform::ComPtr<IYolColumnTable> columnTable_;
  QCheckBox* maskCheck_;
  QListWidget* columnList_;
  QPushButton* checkAllButton_;
  QPushButton* uncheckAllButton_;
};
