#pragma once
// SIGTERM and SIGINT close the program's windows as the user would: the
// others first (a player's frame saves its clip and ends its workers), then
// the main window, whose end ends the loop. Taken from the start: a signal
// that arrives while the program is still starting (before its main window
// exists) closes the windows once it does, rather than ending the process
// before anything could be saved. One per process, on the UI thread.

#include <QObject>
#include <functional>

#include "platform/ui/Handle.h"

class CloseOnSignals {
 public:
  // mainWindow: the program's main window, null until it exists.
  CloseOnSignals(std::function<HWND()> mainWindow, QObject& owner);

  // Call once the main window exists.
  void CloseWhenThere() const;

 private:
  std::function<HWND()> mainWindow_;
  bool requested_ = false;
};
