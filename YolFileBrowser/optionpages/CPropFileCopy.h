#pragma once
// The page that sets how a clip copy lays out its destination and what it
// does with a file of the same name already there.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/ui/CPropPage.h"

class QButtonGroup;
class QCheckBox;

class CPropFileCopy final : public CPropPage {
 public:
  explicit CPropFileCopy(std::shared_ptr<CBrowserSetting> setting, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  std::shared_ptr<CBrowserSetting> setting_;
  INT existsAction_;
  QCheckBox* dateFolderCheck_;
  QCheckBox* clipFolderCheck_;
  QButtonGroup* existsButtons_;
};
