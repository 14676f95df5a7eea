/*
 * Gives dialogs that hold a borrowed preview their shared geometry, colours and key handling.
 * Controls are placed in dialog units, while the window rectangle is read and set in pixels with
 * exclusive right and bottom edges. SetUpMaskDialog and SwallowEnterKeys act on the dialog as it
 * is when called, so the controls must be created before the latter.
 */
#include "JovFilePlayer/dialogs/mask/MaskDialogFrame.h"

#include <QKeyEvent>
#include <QPalette>
#include <QWidget>
#include <cmath>

#include "common/ui/DialogUnits.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"

QRect DialogUnitRect(const QWidget& dialog, int x, int y, int width, int height) {
  const QSize origin = DialogUnitsToPixels(dialog, x, y);
  const QSize size = DialogUnitsToPixels(dialog, width, height);
  return QRect(origin.width(), origin.height(), size.width(), size.height());
}

void SetUpMaskDialog(QWidget& dialog) {
  QPalette palette = dialog.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  dialog.setPalette(palette);
  dialog.setAutoFillBackground(true);
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(&dialog));
  // At a scale of 1.5 the minimum is 900 x 600 pixels.
  dialog.setMinimumSize(static_cast<int>(std::lround(600.0F * scale.x)),
                        static_cast<int>(std::lround(400.0F * scale.y)));
}

QWidget* NewPreviewArea(QWidget& dialog, int id) {
  auto* area = new QWidget(&dialog);
  area->setObjectName(QString::number(id));
  QPalette palette = area->palette();
  palette.setColor(QPalette::Window, Qt::black);
  area->setPalette(palette);
  area->setAutoFillBackground(true);
  return area;
}

void PlaceWindow(QWidget& dialog, const RECT& rect) {
  dialog.setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RECT WindowRectOf(const QWidget& dialog) {
  const QRect geometry = dialog.geometry();
  // QRect::right() is left + width - 1, so the edges are computed from the size. Left 100 and
  // width 600 give right 700, from which PlaceWindow gets 600 back.
  return RECT{geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height()};
}

namespace {

class EnterKeyFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // Accepting a ShortcutOverride makes Qt deliver the key as a KeyPress instead of running a
    // shortcut; that KeyPress is then swallowed.
    event->accept();
    return event->type() == QEvent::KeyPress;
  }
};

}  // namespace

void SwallowEnterKeys(QWidget& dialog) {
  auto* filter = new EnterKeyFilter(&dialog);
  dialog.installEventFilter(filter);
  for (QWidget* control : dialog.findChildren<QWidget*>()) control->installEventFilter(filter);
}
