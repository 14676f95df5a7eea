#pragma once
// The texts of the browser's shared dialogs (progress, delete, preset) from
// the browser's string table, by id.

#include <string>

#include "platform/win/Types.h"

enum BrowserDialogStringId : UINT {
  kDialogStringCopyFolderPickerTitle = 147,
  kDialogStringFolderPickerTitle = 151,
  kDialogStringInvalidPathCharacters = 187,
  kDialogStringFolderNotFound = 195,
  kDialogStringPresetExists = 197,
  kDialogStringNotAFolder = 201,
  kDialogStringError = 203,
  kDialogStringNotSpecified = 215,
  kDialogStringFullPathNeeded = 260,
  kDialogStringInvalidPresetName = 261,
  kDialogStringSearchPresetSuffix = 264,
  kDialogStringFolderMissingContinue = 273,
  kDialogStringLocalFolderForNetwork = 279,
  kDialogStringInvalidTitle = 280,
  kDialogStringRenameUnsupported = 293,
  kDialogStringClipDeleted = 305,
  kDialogStringFilesNotDeleted = 306,
  kDialogStringConnectionSucceeded = 410,
  kDialogStringConnectionFailed = 411,
  kDialogStringConfirm = 415,
  kDialogStringFileNameExists = 61209,
  kDialogStringPresetStoreUnreadable = 61442,
};

// Empty for an id the dialogs do not use.
std::wstring BrowserDialogString(UINT id);
