/*
 * Maps the ids of the shared browser dialogs to fixed English texts through one switch, with no
 * state and no formatting. Callers get each text as written, so placeholders are theirs to fill.
 */
#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"

// Ids 203 and 415 also exist in the clip copy's own list, with the same texts "Error" and
// "Confirm"; a change to the wording here does not reach that list.
std::wstring BrowserDialogString(UINT id) {
  switch (id) {
    case kDialogStringCopyFolderPickerTitle:
      return L"Specify the folder to copy clips to";
    case kDialogStringFolderPickerTitle:
      return L"Please specify a search folder";
    case kDialogStringInvalidPathCharacters:
      return L"The path contains characters that cannot be used";
    case kDialogStringFolderNotFound:
      return L"The specified folder cannot be found.";
    case kDialogStringPresetStoreUnreadable:
      return L"The preset store could not be read, so the preset was not registered.";
    case kDialogStringPresetExists:
      return L"The preset you entered already exists. Please specify a different name.";
    case kDialogStringNotAFolder:
      return L"The specified path is not a folder";
    case kDialogStringError:
      return L"Error";
    case kDialogStringNotSpecified:
      return L"Not specified";
    case kDialogStringFullPathNeeded:
      return L"The path must be specified as a full path";
    case kDialogStringInvalidPresetName:
      // The doubled backslash and the escaped quote are C++ escapes; the user sees one backslash
      // and a plain quote.
      return L"Preset names cannot contain the following characters: \\/: *? \"< > |";
    case kDialogStringSearchPresetSuffix:
      // The leading blank lets the suffix be appended straight to a name: "News" gives "News
      // search preset".
      return L" search preset";
    case kDialogStringFolderMissingContinue:
      return L"The folder specified in the search folder does not seem to exist. Are you sure you want to continue "
             L"with this setting?";
    case kDialogStringLocalFolderForNetwork:
      return L"It is specified as the search folder for local folders. It may not be accessible from another PC. Are "
             L"you sure you want to set it?";
    case kDialogStringInvalidTitle:
      return L"Titles cannot contain the following characters: \\/: *? \"< > |";
    case kDialogStringRenameUnsupported:
      return L"This clip does not support file name changes";
    case kDialogStringClipDeleted:
      return L"The clip has been deleted";
    case kDialogStringFilesNotDeleted:
      // Holds an unfilled %d, so it must go through a formatter with one int, the number of files,
      // before it is shown.
      return L"%d file(s) of the clips could not be deleted";
    case kDialogStringConnectionSucceeded:
      return L"Connection succeeded";
    case kDialogStringConnectionFailed:
      return L"Connection failed";
    case kDialogStringConfirm:
      return L"Confirm";
    case kDialogStringFileNameExists:
      return L"The specified file name already exists. Please specify a different file name.";
    default:
      // An unknown id yields an empty text, so a missing case shows up as a blank message, not as
      // a failure.
      return {};
  }
}
