// The player core's three exports.
#include "JovFilePlayer.h"
#include "JovFilePlayer/app/CFilePlayerImpl.h"
#include "JovFilePlayer/app/CJovFilePlayerApp.h"

// Hands out the player as a COM object and lets the host's message loop drive the player's
// application object. Exceptions from the message and idle calls stop here: a message counts as
// unhandled, and idle work just ends.
PLATFORM_EXPORT HRESULT CreateJovFilePlayer(IJovFilePlayer** player, IJovProductPlayerSetting* product,
                                            IJovLogWriter* log, IJovPlayerSetting* playerSetting) {
  return platform::CreateComObject<CFilePlayerImpl>(player, platform::NoInit{}, product, log, playerSetting);
}

PLATFORM_EXPORT BOOL FilterDllMsg_FilePlayer(MSG* message) {
  try {
    return TheFilePlayerApp().PreTranslateMessage(message);
  } catch (...) {
    return FALSE;
  }
}

PLATFORM_EXPORT void ProcessDllIdle_FilePlayer() {
  try {
    for (LONG count = 0; TheFilePlayerApp().OnIdle(count); ++count) {
    }
  } catch (...) {
  }
}
