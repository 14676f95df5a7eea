#pragma once
// The finder's button bar: "Search ", "Clear" and "Save as search condition
// presets". Search and Clear empty the list bar's keyword box and have the
// frame view apply or clear the items; Save asks the content window to save
// the items' conditions as a smart preset.

#include <QWidget>

#include "platform/ui/Message.h"

class QPushButton;

class CFinderButton final : public QWidget {
 public:
  explicit CFinderButton(QWidget* parent);

  void SetWindows(HWND mainWindow, HWND frameView, HWND contentWindow);
  // Lays the buttons out for a bar of the width, the long Save text on two
  // lines where one does not fit, and answers the height the bar needs.
  int FitToWidth(int width);

  // "Search " (317), "Clear" (1011), "Save as search condition presets" (1147).
  QPushButton& SearchButton() { return *search_; }
  QPushButton& ClearButton() { return *clear_; }
  QPushButton& SaveButton() { return *save_; }

 private:
  QPushButton* search_;
  QPushButton* clear_;
  QPushButton* save_;
  HWND mainWindow_ = nullptr;
  HWND frameView_ = nullptr;
  HWND contentWindow_ = nullptr;
};
