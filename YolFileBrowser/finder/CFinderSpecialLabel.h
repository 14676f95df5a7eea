#pragma once
// The favourites item: one check box that keeps only the clips marked as
// favourites, beside a drawn yellow star. Its header is never shown; the
// stores' favourites preset brings its condition into force.

#include <QPoint>
#include <array>

#include "YolFileBrowser/finder/CFinderItemView.h"

class QCheckBox;
class QLabel;

class CFinderSpecialLabel final : public CFinderItemView {
 public:
  CFinderSpecialLabel(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);

  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  // Never a text: the preset names the condition well enough.
  std::wstring GetConditionText() override { return {}; }
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // "Favorites" (control 1012).
  QCheckBox& CheckBox() { return *checkBox_; }
  bool FavouritesOnly() const { return checked_ != 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCheckBox* checkBox_;
  // The picture control (1017) whose place the star takes.
  QLabel* picture_;
  INT checked_ = 0;
};

// The ten corners of a five-pointed star in the rectangle (left, top, right,
// bottom): outer radius width / 2, inner width / 4, first point up.
std::array<QPoint, 10> StarCorners(int left, int top, int right, int bottom);
