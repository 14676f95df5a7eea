#pragma once
// The scrolled column of the finder: it makes the items the product and the
// column table allow, each under its header, and stacks the visible headers
// from 10 pixels below the top without gaps. Its headers are the finder's
// item order, which every caller that walks the items follows.

#include <QPixmap>
#include <QScrollArea>
#include <memory>
#include <vector>

#include "YolFileBrowser/finder/CCollapseFinderItem.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CFinderBaseView final : public QScrollArea, public platform::ui::MessageTarget {
 public:
  static constexpr int kFirstHeaderId = 3300;

  explicit CFinderBaseView(QWidget* parent);

  // Replaces what was there.
  void SetContext(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                  IYolColumnTable* columns, FinderItemContext itemContext);
  // Makes the items whose gates hold, in the finder's order.
  void CreateItems();
  void LayoutItems();

  const std::vector<CCollapseFinderItem*>& Headers() const { return headers_; }

  // The walks over every item in order that the frame, the content window
  // and the preset panel make; hidden items take part like the others.
  void ApplyControls();
  void ClearConditions();
  // Passes the list through every item: a clip survives only when it
  // satisfies them all.
  void FilterClips(FinderClipList& clips);
  // Every item's record for a smart preset; an item that cannot save is
  // skipped.
  void SaveConditions(IYolCatalogInfoCondition* list);
  // Each item takes its record from the list; items without one keep their
  // values.
  void LoadConditions(IYolCatalogInfoCondition* list);
  // The items' condition texts that are not empty, in order.
  std::vector<std::wstring> ConditionTexts();

  // 40980 lays the items out again.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void AddItem(CFinderItemView* item, bool visible);

  QWidget* column_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columns_;
  FinderItemContext itemContext_;
  int nextHeaderId_ = kFirstHeaderId;
  std::vector<CCollapseFinderItem*> headers_;
  std::shared_ptr<QPixmap> plus_;
  std::shared_ptr<QPixmap> minus_;
};

// The 9 x 9 box with a plus (collapsed) or minus sign (expanded).
QPixmap FinderBoxPixmap(bool plus);
