#pragma once
// The splitter of the browser's main frame: the content window above, the
// clip information pane below. Releasing the row border tells the frame
// (0xA01C) so that it can keep the rows' sizes. Its background is painted
// once after each show, never on ordinary repaints.

#include <QSplitter>

#include "platform/ui/Handle.h"

inline constexpr UINT WM_SPLITTER_MOVED = 0xA01C;

class CMySplitterWnd final : public QSplitter {
 public:
  // A static splitter of rows; the frame gets its messages.
  CMySplitterWnd(QWidget* parent, HWND frame);

 protected:
  QSplitterHandle* createHandle() override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  HWND frame_;
  bool erasePending_ = false;
};
