#pragma once
// The browser shell's texts from the browser's string table, by id.

#include <string>

#include "platform/win/Types.h"

enum BrowserShellStringId : UINT {
  kStringIdleLogout = 139,
  kStringOtherSort = 142,
  kStringLibrary = 161,
  kStringError = 203,
  kStringCopyPreviousSettings = 202,
  kStringNoPresetRegistered = 207,
  kStringIncorrectOptionValue = 258,  // "... [%s]"
  kStringUnparsedOption = 259,        // "... [%s]"
  kStringFavorites = 263,
  kStringNetwork = 268,
  kStringLoginId = 318,
  kStringNetworkAccessFailed = 409,
  kStringConfirm = 415,
  kStringApplicationTitle = 57344,
  kStringClipCacheSetAside = 61440,    // "... [%s] ..."
  kStringPresetStoreSetAside = 61441,  // "... [%s] ..."
  kStringLabelStoreSetAside = 61442,   // "... [%s] ..."
};

// Empty for an id the shell does not use.
std::wstring BrowserShellString(UINT id);

// The string with its one "%s" replaced by value.
std::wstring BrowserShellString(UINT id, const std::wstring& value);
