#pragma once
// The content window's texts from the browser's string table, by id.

#include <string>

#include "platform/win/Types.h"

enum ContentWndStringId : UINT {
  kStringMale = 163,
  kStringFemale = 164,
  kStringCreatingThumbnail = 218,  // "... %s"
  kStringOtherSex = 224,
  kStringAnalyzingClip = 225,  // "... %s"
  kStringLoadingPreset = 231,
  kStringSearchFolderMissing = 275,
  kStringNetworkLost = 277,
  kStringFreeSpace = 322,
  kStringPresetWithoutFolder = 369,
  kStringCheckNetwork = 370,
  kStringContentConfirm = 415,
  kStringAnalyzingClipWith = 435,  // "... %s ... %s"
};

// Empty for an id the content window does not use.
std::wstring ContentWndString(UINT id);
