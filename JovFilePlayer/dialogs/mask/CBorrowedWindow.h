#pragma once
// A window a dialog borrows while it is open: moved into an area of the
// dialog, and given back where it stood, in its place among a splitter's
// panes or a box layout's items with the splitter's sizes, or at its
// geometry, and shown or hidden as it was. Given back at the latest when
// the loan ends, so the window never goes down with the dialog. UI thread
// only.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CBorrowedWindow {
 public:
  // Notes the window's parent now.
  explicit CBorrowedWindow(QWidget* window);
  ~CBorrowedWindow();
  CBorrowedWindow(const CBorrowedWindow&) = delete;
  CBorrowedWindow& operator=(const CBorrowedWindow&) = delete;

  QWidget* Window() const { return window_; }
  QWidget* PreviousParent() const { return previousParent_; }
  bool Lent() const { return area_ != nullptr; }

  // Notes where the window stands and makes it a child of area, filling it.
  void MoveInto(QWidget& area);
  // Sizes the window to the area again.
  void FillArea();
  // Puts the window back; nothing when it is not lent.
  void GiveBack();

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> previousParent_;
  QPointer<QWidget> area_;
  int splitterIndex_ = -1;
  QList<int> splitterSizes_;
  int layoutIndex_ = -1;
  int layoutStretch_ = 0;
  QRect geometry_;
  bool hidden_ = false;
};
