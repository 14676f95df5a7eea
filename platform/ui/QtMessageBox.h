#pragma once
// The message box as Qt draws it: the buttons, icon and default button of the
// Windows style, plain text, the caption as window title, run through the
// modal runner and centred on its owner when asked.

#include <QMessageBox>
#include <QPointer>
#include <map>

#include "platform/ui/MessageBox.h"

namespace platform::ui {

class QtMessageBox final : public MessageBox {
 public:
  explicit QtMessageBox(const MessageBoxRequest& request);
  QtMessageBox(const QtMessageBox&) = delete;
  QtMessageBox& operator=(const QtMessageBox&) = delete;
  ~QtMessageBox() override;

  int Run() override;
  void End(int id) override;

  // The box's widget; null once its owner has taken it down. A centred box
  // moves onto its owner's centre each time it is shown.
  QMessageBox* Widget() const { return box_; }

 private:
  // The owner deletes its child windows, so the box may end before this object.
  QPointer<QMessageBox> box_;
  std::map<QPushButton*, int> ids_;
};

}  // namespace platform::ui
