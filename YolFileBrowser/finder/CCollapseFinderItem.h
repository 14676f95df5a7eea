#pragma once
// The header of one finder item: a caption strip with a plus or minus box
// that collapses or expands the item view below it. The item view is a
// child of its header. The state is kept per item kind in the browser
// settings, so it outlives the finder.

#include <QPixmap>
#include <QWidget>
#include <memory>

#include "YolFileBrowser/finder/CFinderItemView.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/ui/Message.h"

class CCollapseFinderItem final : public QWidget, public platform::ui::MessageTarget {
 public:
  // Takes the item view as its child; the base view is told of toggles.
  CCollapseFinderItem(QWidget* parent, CFinderItemView* item, std::shared_ptr<CBrowserSetting> settings,
                      std::shared_ptr<QPixmap> plus, std::shared_ptr<QPixmap> minus, int headerId, HWND baseView);

  CClipFinder& Finder() { return *item_; }
  CFinderItemView& ItemView() { return *item_; }
  int HeaderId() const { return headerId_; }
  // The height of the caption strip.
  int HeaderHeight() const { return headerHeight_; }
  bool IsCollapsed() const;

  // 40981 goes on to the item view.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QFont CaptionFont() const;
  // Hides a collapsed item's view; shows an expanded one under the strip.
  void PlaceItemView();

  CFinderItemView* item_;
  std::shared_ptr<CBrowserSetting> settings_;
  std::shared_ptr<QPixmap> plus_;
  std::shared_ptr<QPixmap> minus_;
  const int headerId_;
  const HWND baseView_;
  std::wstring caption_;
  int captionWidth_ = -1;
  int headerHeight_ = 0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};
