#pragma once
// The colour-label item: a check box per colour label and one for clips
// without a label, and whether every checked label is required ("And") or
// one suffices ("Or"). The labels' names and colours come from the browser
// settings and are read again when they change.

#include <array>

#include "YolFileBrowser/finder/CFinderItemView.h"
#include "YolFileBrowser/finder/FinderConditionData.h"

class QCheckBox;
class QFrame;
class QMenu;
class QRadioButton;

class CFinderLabel final : public CFinderItemView {
 public:
  CFinderLabel(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);

  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;
  // 40981 reads the label names again; WM_COMMAND 32915 and 32916 check and
  // uncheck all six boxes (the stored condition changes at the next apply).
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Labels 1 to 5 (controls 1012 to 1016), then "None" (1023).
  QCheckBox& Box(std::size_t index) { return *boxes_[index]; }
  // "And type searches" (1053) and "Or type searches" (1054).
  QRadioButton& AndButton() { return *andButton_; }
  QRadioButton& OrButton() { return *orButton_; }
  // The context menu of a right-button release, while it is open.
  QMenu* ContextMenu() const { return menu_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowControls();
  void ReadLabelNames();
  void MarkAll(bool checked);
  void OpenContextMenu();
  void RebuildConditionText();

  std::array<QCheckBox*, 6> boxes_{};
  std::array<QFrame*, 6> swatches_{};
  QRadioButton* andButton_;
  QRadioButton* orButton_;
  QMenu* menu_ = nullptr;
  // Initially every label and "None", in "Or" mode.
  FinderLabelData stored_{{1, 1, 1, 1, 1}, 1, 1};
};
