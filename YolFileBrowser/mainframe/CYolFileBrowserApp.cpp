/*
 * Offers each message to the player's filter while a player runs; one the filter takes stops
 * there, others go on to the frame. Idle passes reach both, and the frame's answer is returned.
 */
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"

bool CYolFileBrowserApp::PlayerRuns() const {
  return mainWindow_ && mainWindow_->ContentWnd() && mainWindow_->ContentWnd()->HasRunningPlayer();
}

BOOL CYolFileBrowserApp::PreTranslateMessage(MSG* message) {
  if (PlayerRuns() && player_.filter && player_.filter(message)) return TRUE;
  return mainWindow_ && mainWindow_->PreTranslateMessage(message) ? TRUE : FALSE;
}

BOOL CYolFileBrowserApp::OnIdle(LONG count) {
  if (PlayerRuns() && player_.idle) player_.idle();
  return mainWindow_ && mainWindow_->OnIdle(count) ? TRUE : FALSE;
}

CYolFileBrowserApp& TheBrowserApp() {
  static CYolFileBrowserApp app;
  return app;
}
