#pragma once
// The player core's application object: one per process, holding the
// frame that the library's message filter and idle function serve. The
// launcher owns the Qt application; the player has no window until
// OpenPlayer makes its frame.
//
// Threads: the UI thread only.

#include <QPointer>

#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "platform/ui/Message.h"

class CJovFilePlayerApp {
 public:
  void SetMainWindow(CMainFrame* frame) { mainWindow_ = frame; }
  CMainFrame* MainWindow() const { return mainWindow_; }

  // The frame's input routing; FALSE without a frame.
  BOOL PreTranslateMessage(MSG* message);
  // 1 while the frame has idle work left, else 0.
  BOOL OnIdle(LONG count);

 private:
  QPointer<CMainFrame> mainWindow_;
};

CJovFilePlayerApp& TheFilePlayerApp();
