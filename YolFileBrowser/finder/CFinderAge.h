#pragma once
// The age item: a lowest and a highest age in years, each box may stay
// empty. Ages are reckoned at the recording date or today, as the player
// setting "isAgeAtRecordDate" says.

#include "YolFileBrowser/finder/CFinderItemView.h"

class QLineEdit;

class CFinderAge final : public CFinderItemView {
 public:
  CFinderAge(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);

  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;
  // Two numbers separated by blanks or a hyphen ("20 - 30", "20-30") become
  // the lowest and highest age; anything else is E_FAIL and changes nothing.
  HRESULT SetConditionText(const std::wstring& text) override;

  // The number-only boxes of the lowest (1243) and highest age (1244).
  QLineEdit& LowestBox() { return *lowestBox_; }
  QLineEdit& HighestBox() { return *highestBox_; }

 private:
  void Show();
  void RebuildConditionText();

  QLineEdit* lowestBox_;
  QLineEdit* highestBox_;
  std::wstring lowest_;
  std::wstring highest_;
};

// The bound a box's digits give, -1 for an empty box; past the largest INT
// it stays there.
INT AgeBoundOf(const std::wstring& digits);
