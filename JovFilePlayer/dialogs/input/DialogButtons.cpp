/*
 * Builds the row and finds its buttons again by object name, with both functions writing the id as
 * the same decimal string.
 */
#include "JovFilePlayer/dialogs/input/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* MakeDialogButtonRow(QWidget& dialog, std::initializer_list<DialogButton> buttons, int defaultId) {
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  for (const DialogButton& button : buttons) {
    auto* push = new QPushButton(button.text, &dialog);
    push->setObjectName(QString::number(button.id));
    push->setAutoDefault(false);
    push->setDefault(button.id == defaultId);
    row->addWidget(push);
  }
  return row;
}

QPushButton* DialogButtonOf(const QWidget& dialog, int id) {
  // Null when the dialog has no such button, so a row must be made before its buttons are
  // connected.
  return dialog.findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}
