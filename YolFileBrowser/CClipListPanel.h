#pragma once
// The list bar above the clip views. Until its boxes are built it keeps the
// content window and applies the stored sort type as its "Sort by" choice.

#include <memory>

#include "YolColumnTable.h"
#include "YolFileBrowser/CBrowserSetting.h"
#include "YolFileBrowser/CInitDialogBar.h"
#include "YolProductSetting.h"

class CContentWnd;
class QComboBox;
class QLineEdit;

class CClipListPanel final : public CInitDialogBar {
 public:
  CClipListPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                 IYolColumnTable* columnTable);

  void SetContentWnd(CContentWnd* content) { content_ = content; }
  // Stores the "Sort by" choice as the settings' sort type.
  void ApplySortSelection();

  // Selects the "Sort by" entry of that mode, or "Other" (added at the end
  // when missing) for a mode without an entry.
  void SelectSortMode(INT mode);
  void ClearKeywordFilter();
  void SelectFirstType();

  QComboBox* SortBox() const { return sortBox_; }
  QLineEdit* FilterBox() const { return filterBox_; }
  QComboBox* TypeBox() const { return typeBox_; }

 private:
  std::shared_ptr<CBrowserSetting> settings_;
  CContentWnd* content_ = nullptr;
  QComboBox* sortBox_;
  QLineEdit* filterBox_;
  QComboBox* typeBox_;
};
