/*
 * Shows one finder item under a clickable header that folds it away. The collapsed state is not
 * stored in the widget: IsCollapsed asks the settings each time, and painting, placement and
 * clicks all go through it. A click writes the new state, places the item view anew, repaints and
 * tells the base view to lay out again.
 */
#include "YolFileBrowser/finder/CCollapseFinderItem.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "YolFileBrowser/finder/FinderMessages.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"

CCollapseFinderItem::CCollapseFinderItem(QWidget* parent, CFinderItemView* item,
                                         std::shared_ptr<CBrowserSetting> settings, std::shared_ptr<QPixmap> plus,
                                         std::shared_ptr<QPixmap> minus, int headerId, HWND baseView)
    : QWidget(parent),
      item_(item),
      settings_(std::move(settings)),
      plus_(std::move(plus)),
      minus_(std::move(minus)),
      headerId_(headerId),
      baseView_(baseView),
      caption_(item->GetItemCaption()) {
  setObjectName(QString::number(headerId));
  // Keyboard navigation enters the item view.
  setFocusPolicy(Qt::TabFocus);
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  scaleX_ = scale.x;
  scaleY_ = scale.y;
  // Measured with the same bold font that paintEvent uses, so the caption fits its rectangle.
  const QFontMetrics metrics(CaptionFont());
  captionWidth_ = metrics.horizontalAdvance(QString::fromStdWString(caption_));
  // Only the padding is scaled here: a font height of 16 at a scale of 1.5 gives 28.
  headerHeight_ = static_cast<int>(static_cast<float>(metrics.height()) + 8.0f * scaleY_);
  // Qt hides a widget when its parent changes, so PlaceItemView has to follow to show it. It also
  // needs the header height computed above.
  item_->setParent(this);
  PlaceItemView();
}

bool CCollapseFinderItem::IsCollapsed() const {
  GUID kind{};
  item_->GetConditionGuid(&kind);
  INT collapsed = 0;
  // An item the settings do not know shows open.
  if (settings_) (void)settings_->GetFinderCollapsed(kind, &collapsed);
  return collapsed != 0;
}

// Passes a label change on to the item view and ignores other messages.
LRESULT CCollapseFinderItem::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFinderLabelsChangedMessage)
    platform::ui::PostMessage(platform::ui::HandleOf(item_), message, wParam, lParam);
  return 0;
}

QFont CCollapseFinderItem::CaptionFont() const {
  QFont font = item_->font();
  font.setWeight(QFont::Bold);
  return font;
}

void CCollapseFinderItem::PlaceItemView() {
  if (IsCollapsed()) {
    item_->hide();
    return;
  }
  item_->move(0, headerHeight_);
  item_->show();
  item_->update();
}

void CCollapseFinderItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(67, 67, 67));
  painter.setFont(CaptionFont());
  painter.setPen(Qt::white);
  const QPixmap& box = IsCollapsed() ? *plus_ : *minus_;
  const int boxWidth = static_cast<int>(static_cast<float>(box.width()) * scaleX_);
  const int boxHeight = static_cast<int>(static_cast<float>(box.height()) * scaleY_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(0, (headerHeight_ - box.height()) / 2, boxWidth, boxHeight), box);
  // Leaves a scaled gap of 4 after the box: a box 9 wide at a scale of 1.5 puts the caption at 19.
  const int captionLeft = static_cast<int>(static_cast<float>(box.width() + 4) * scaleX_);
  painter.drawText(QRect(captionLeft, 0, captionWidth_, headerHeight_), Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdWString(caption_));
}

void CCollapseFinderItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < headerHeight_) {
    GUID kind{};
    item_->GetConditionGuid(&kind);
    // The state must be written before PlaceItemView and the repaint, since both read it back from
    // the settings. Without settings the item stays open.
    if (settings_) settings_->SetFinderCollapsed(kind, IsCollapsed() ? 0 : 1);
    PlaceItemView();
    update();
    // Posted rather than sent, so the base view lays out after this handler has returned.
    platform::ui::PostMessage(baseView_, kFinderLayoutMessage, 0, 0);
  }
  QWidget::mousePressEvent(event);
}
