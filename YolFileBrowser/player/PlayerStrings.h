#pragma once
// The texts the browser shows around a player start, from its string table
// by id, and the error box they appear in.

#include <string>

#include "platform/ui/Handle.h"
#include "platform/win/Types.h"

enum PlayerStringId : UINT {
  kPlayerStringTempFolderFailed = 193,
  kPlayerStringError = 203,
  kPlayerStringContentFileFailed = 336,
  kPlayerStringStartFailed = 402,
  kPlayerStringPlayerMissing = 438,
};

// Empty for an id the player start does not use.
std::wstring PlayerString(UINT id);

// The error box with the text of textId and the caption "Error", centred
// over owner (unowned without one).
void ShowPlayerError(HWND owner, UINT textId);
