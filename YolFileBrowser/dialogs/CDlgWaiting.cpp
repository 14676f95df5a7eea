/*
 * Builds the frameless popup, sizes it to its message and then centres it over the window it was
 * given.
 */
#include "YolFileBrowser/dialogs/CDlgWaiting.h"

#include <QLabel>
#include <QVBoxLayout>

CDlgWaiting::CDlgWaiting(QWidget* centreOn, const std::wstring& message, const QColor& background, bool topmost)
    : QDialog(centreOn, Qt::Dialog | Qt::FramelessWindowHint | (topmost ? Qt::WindowStaysOnTopHint : Qt::Widget)),
      message_(new QLabel(this)) {
  setObjectName(QString::number(kDialogId));
  setModal(false);
  setAutoFillBackground(true);
  QPalette colours = palette();
  for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) colours.setColor(role, background);
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    colours.setColor(role, Qt::white);
  setPalette(colours);
  message_->setObjectName(QString::number(kMessageId));
  message_->setAlignment(Qt::AlignCenter);
  message_->setText(QString::fromStdWString(message));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->addWidget(message_);
  adjustSize();
  // Needs the final size, so it follows adjustSize; without a window to centre on, the position is
  // left to Qt.
  if (centreOn) CentreOn(*centreOn);
}

void CDlgWaiting::CentreOn(const QWidget& window) {
  // An 800x600 window and a 300x60 popup leave 500x540, so the popup goes to (250, 270) in the
  // window, mapped to the screen coordinates that move expects.
  const QSize room = window.rect().size() - size();
  move(window.mapToGlobal(QPoint(room.width() / 2, room.height() / 2)));
}
