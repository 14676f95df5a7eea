#pragma once
// The window shown while a medium is erased or formatted: a bordered popup
// with one centred line, placed over the centre of its parent. It is drawn
// once at once, since the work that follows blocks the UI thread.

#include <QtWidgets/QDialog>
#include <string>

class QLabel;

class CDlgWaiting : public QDialog {
 public:
  static constexpr int kDialogId = 11000;
  static constexpr int kMessageId = 11001;

  CDlgWaiting(QWidget* parent, const std::wstring& message);
  QLabel* Message() const { return message_; }

 private:
  QLabel* message_;
};
