#pragma once
// The browser core's application object: one per process. It holds the main
// frame and routes the launcher's messages and idle time: to the in-process
// player first while one runs, then to the frame.
//
// Threads: the UI thread only.

#include <QPointer>

#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "YolFileBrowser/player/PlayerHooks.h"
#include "platform/ui/Message.h"

class CYolFileBrowserApp {
 public:
  void SetMainWindow(CMainFrame* frame) { mainWindow_ = frame; }
  CMainFrame* MainWindow() const { return mainWindow_; }
  void SetPlayerHooks(PlayerHooks hooks) { player_ = std::move(hooks); }

  BOOL PreTranslateMessage(MSG* message);
  BOOL OnIdle(LONG count);

 private:
  bool PlayerRuns() const;

  QPointer<CMainFrame> mainWindow_;
  PlayerHooks player_;
};

// The library's one application object.
CYolFileBrowserApp& TheBrowserApp();
