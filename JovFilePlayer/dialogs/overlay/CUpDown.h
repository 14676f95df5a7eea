#pragma once
// A pair of arrow buttons beside a number edit, as the up-down control of a
// dialog resource: a click reads the buddy's number, steps it by one inside
// the range and writes it back. UI thread only.

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

class CUpDown final : public QWidget {
 public:
  CUpDown(QWidget& parent, QLineEdit& buddy, int minimum, int maximum);

  // Called after every click, once the buddy shows the new number.
  void OnClicked(std::function<void()> clicked) { clicked_ = std::move(clicked); }
  QToolButton& Up() const { return *up_; }
  QToolButton& Down() const { return *down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Step(int delta);

  QLineEdit& buddy_;
  int minimum_;
  int maximum_;
  QToolButton* up_;
  QToolButton* down_;
  std::function<void()> clicked_;
};
