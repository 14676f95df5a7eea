#pragma once
// The gender item: a drop-down list of "Not specified", "Male", "Female" and
// "Other", each entry carrying its sex code.

#include "YolFileBrowser/finder/CFinderItemView.h"

class QComboBox;

class CFinderCmbSex final : public CFinderItemView {
 public:
  CFinderCmbSex(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);

  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  // S_FALSE, and no record, when no entry is selected; no record either for
  // "Not specified".
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;
  // Selects the first entry whose text is exactly the text.
  HRESULT SetConditionText(const std::wstring& text) override;

  // The list (control 1057).
  QComboBox& List() { return *list_; }
  int StoredIndex() const { return index_; }

 private:
  // The code of the stored entry, 0 when none is valid.
  LONG StoredCode() const;
  void RebuildConditionText();

  QComboBox* list_;
  int index_ = 0;
};
