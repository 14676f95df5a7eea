/*
 * Builds the waiting window completely in its constructor: it scales fixed pixel measures by the
 * parent's vertical DPI factor, centres the window on the parent, then shows and paints it.
 */
#include "JovOpticalDriveUtil/CDlgWaiting.h"

#include <QtWidgets/QLabel>
#include <cmath>

#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"

namespace {

int Scaled(int pixels, float scale) { return static_cast<int>(std::lround(static_cast<float>(pixels) * scale)); }

}  // namespace

CDlgWaiting::CDlgWaiting(QWidget* parent, const std::wstring& message)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), message_(new QLabel(this)) {
  setObjectName(QString::number(kDialogId));
  setModal(false);
  // Callers keep this window as a local variable, so Qt must not delete it on close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setStyleSheet(QStringLiteral("CDlgWaiting, QDialog { border: 1px solid black; }"));
  // 269 x 25 dialog units of a 9-point face, the line at (7, 8) of 255 x 8.
  const float scale = platform::ui::GetDpiScale(platform::ui::HandleOf(parent)).y;
  setFixedSize(Scaled(404, scale), Scaled(41, scale));
  message_->setObjectName(QString::number(kMessageId));
  message_->setAlignment(Qt::AlignCenter);
  message_->setGeometry(Scaled(11, scale), Scaled(13, scale), Scaled(383, scale), Scaled(15, scale));
  message_->setText(QString::fromStdWString(message));
  if (parent) {
    const QPoint centre = parent->mapToGlobal(parent->rect().center());
    move(centre.x() - width() / 2, centre.y() - height() / 2);
  }
  show();
  // Paints now; update() would wait for an event loop that the caller is about to block.
  repaint();
}
