/*
 * Builds the popup from dialog units and passes slider moves on: the new percentage goes into the
 * settings first, then the view that is active at that moment gets a message to lay out again.
 */
#include "YolFileBrowser/views/CClipListPanelThumbnail.h"

#include <QPainter>
#include <algorithm>

#include "YolFileBrowser/shellbase/BitmapResources.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "common/ui/DialogUnits.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr QRgb kBackground = 0xFF434343;

// Position and size are both converted from dialog units, so the layout follows the widget's font.
QRect DialogRect(const QWidget& widget, int x, int y, int width, int height) {
  const QSize origin = DialogUnitsToPixels(widget, x, y);
  return {QPoint(origin.width(), origin.height()), DialogUnitsToPixels(widget, width, height)};
}

}  // namespace

CClipListPanelThumbnail::CClipListPanelThumbnail(std::shared_ptr<CBrowserSetting> settings,
                                                 std::function<HWND()> activeView, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      settings_(std::move(settings)),
      activeView_(std::move(activeView)),
      slider_(new QSlider(Qt::Horizontal, this)),
      close_(new CBmpButton(this)) {
  // Each opening makes a new popup: closing must not leave the old one behind.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(DialogUnitsToPixels(*this, 148, 19));
  slider_->setGeometry(DialogRect(*this, 9, 1, 120, 16));
  slider_->setRange(25, 100);
  slider_->setTickPosition(QSlider::NoTicks);
  // A stored value outside the range is shown at its nearest end, 10 as 25, for instance. This
  // runs before valueChanged is connected, so opening the popup neither writes the setting nor
  // notifies a view.
  slider_->setValue(std::clamp(settings_->GetThumbnailSizePercentage(), 25, 100));
  // A missing picture leaves the button drawn in code.
  (void)close_->LoadBitmaps(kCloseCrossBitmap, kCloseCrossBitmap, kCloseCrossBitmap, kCloseCrossBitmap);
  close_->move(DialogRect(*this, 129, 1, 16, 16).topLeft());
  QObject::connect(slider_, &QSlider::valueChanged, this, [this](int percent) { OnSizeChanged(percent); });
  QObject::connect(close_, &QAbstractButton::clicked, this, &QWidget::close);
}

void CClipListPanelThumbnail::ShowAt(const QWidget& button) {
  move(button.mapToGlobal(QPoint(5, 5)));
  show();
}

void CClipListPanelThumbnail::OnSizeChanged(int percent) {
  settings_->SetThumbnailSizePercentage(percent);
  // Posted after the setting is stored, because the view computes its new tile size from the
  // settings when it handles the message.
  if (activeView_) platform::ui::PostMessage(activeView_(), WM_THUMBNAIL_SIZE_CHANGED, 0, 0);
}

void CClipListPanelThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kBackground));
  painter.setPen(Qt::black);
  // One pixel less, because drawRect with a thin pen covers one pixel more than the width and
  // height given; otherwise the right and bottom edges would fall outside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
