#pragma once
// The page that orders the timeline window's tool buttons of one set (the
// main set or the still set) and shows or hides each. The page edits its own
// rows; OK writes them as the set's whole stored list.

#include "JovFilePlayer/timeline/buttons/TimelineButtons.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class CTLButtonListCtrl;
class QPushButton;

class CPropButtonCustomize final : public CPropPage {
 public:
  // mainSet: TRUE for the main set, FALSE for the still set; captionId 0
  // keeps the main set's caption.
  CPropButtonCustomize(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, BOOL mainSet, UINT captionId,
                       QWidget* parent = nullptr);

  void OnUp();
  void OnDown();
  void OnShowHide();
  void OnRestoreDefault();

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  int SelectedRow() const;
  void ShowRows(int selected);
  void UpdateButtons();
  void Move(int offset);

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  BOOL mainSet_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  APP_CONDITION_TLBUTTON_LIST rows_;
  CTLButtonListCtrl* list_;
  QPushButton* upButton_;
  QPushButton* downButton_;
  QPushButton* showHideButton_;
};
