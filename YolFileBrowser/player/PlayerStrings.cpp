#include "YolFileBrowser/player/PlayerStrings.h"

#include "common/ui/CenteredMessageBox.h"

std::wstring PlayerString(UINT id) {
  switch (id) {
    case kPlayerStringTempFolderFailed:
      return L"Failed to create temporary folder";
    case kPlayerStringError:
      return L"Error";
    case kPlayerStringContentFileFailed:
      return L"Failed to create playback information management file.";
    case kPlayerStringStartFailed:
      return L"Failed to start the player";
    case kPlayerStringPlayerMissing:
      return L"Player application couldn't be found";
    default:
      return std::wstring();
  }
}

void ShowPlayerError(HWND owner, UINT textId) {
  ShowCenteredMessageBox(owner, PlayerString(textId), PlayerString(kPlayerStringError), MB_OK | MB_ICONERROR);
}
