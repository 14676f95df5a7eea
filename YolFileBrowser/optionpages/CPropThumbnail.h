#pragma once
// The page that chooses where the views' thumbnails come from and which
// badges the clip icons get.

#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolProductSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

class CPropThumbnail final : public CPropPage {
 public:
  CPropThumbnail(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                 QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  void EnableNewBadgeControls();
  // Hides the thumbnail type group when the product offers no choice of it.
  void ArrangeBadgeControls();

  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> setting_;
  // Kept as loaded while the product offers no choice of thumbnail type.
  INT thumbnailType_;
  QGroupBox* typeGroup_;
  QButtonGroup* typeButtons_;
  QCheckBox* newBadgeCheck_;
  QLabel* newBadgeRule_;
  QLabel* newBadgeWithin_;
  QComboBox* newBadgePeriod_;
  QCheckBox* clipBadgeCheck_;
};
