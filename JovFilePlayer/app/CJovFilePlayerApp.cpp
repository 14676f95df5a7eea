/*
 * Passes input messages and idle calls on to the registered frame, held in a QPointer that turns
 * null once the frame is deleted.
 */
#include "JovFilePlayer/app/CJovFilePlayerApp.h"

BOOL CJovFilePlayerApp::PreTranslateMessage(MSG* message) {
  return mainWindow_ && mainWindow_->PreTranslateMessage(message) ? TRUE : FALSE;
}

BOOL CJovFilePlayerApp::OnIdle(LONG count) { return mainWindow_ && mainWindow_->OnIdle(count) ? TRUE : FALSE; }

CJovFilePlayerApp& TheFilePlayerApp() {
  static CJovFilePlayerApp app;
  return app;
}
