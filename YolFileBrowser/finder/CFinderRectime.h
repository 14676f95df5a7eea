#pragma once
// The recording-time item: all day, morning, afternoon or night, chosen by
// radio buttons.

#include <array>

#include "YolFileBrowser/finder/CFinderItemView.h"

class QRadioButton;

class CFinderRectime final : public CFinderItemView {
 public:
  CFinderRectime(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);

  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;

  // The radio button of window 0 to 3 (controls 1188 to 1191).
  QRadioButton& WindowButton(INT window) { return *buttons_[static_cast<std::size_t>(window)]; }
  INT StoredWindow() const { return window_; }

 private:
  void RebuildConditionText();

  std::array<QRadioButton*, 4> buttons_{};
  INT window_ = 0;
};
