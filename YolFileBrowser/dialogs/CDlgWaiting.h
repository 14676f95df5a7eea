#pragma once
// The modeless popup that asks the user to wait while the UI thread is busy:
// one line of white text on the caller's background colour, centred over the
// client area of the window it names. The caller shows and repaints it at
// once and destroys it when the work is done.

#include <QColor>
#include <QDialog>
#include <string>

class QLabel;

class CDlgWaiting final : public QDialog {
 public:
  static constexpr int kDialogId = 638;
  static constexpr int kMessageId = 1178;

  CDlgWaiting(QWidget* centreOn, const std::wstring& message, const QColor& background, bool topmost);

  QLabel* Message() const { return message_; }

 private:
  void CentreOn(const QWidget& window);

  QLabel* message_;
};
