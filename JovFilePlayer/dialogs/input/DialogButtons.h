#pragma once
// The button row of the player's small dialogs: push buttons at the right,
// each named by its command id, so tests and callers find them as the
// dialog resources name them.

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

struct DialogButton {
  int id;
  QString text;
};

// defaultId names the button that Return presses (0 for none). The buttons
// are children of dialog; each is found again with DialogButtonOf.
QHBoxLayout* MakeDialogButtonRow(QWidget& dialog, std::initializer_list<DialogButton> buttons, int defaultId);
QPushButton* DialogButtonOf(const QWidget& dialog, int id);
