/*
 * Maps the string ids of the content window to fixed English texts through one switch, with no
 * state and no table to load.
 */
#include "YolFileBrowser/contentwnd/ContentWndStrings.h"

std::wstring ContentWndString(UINT id) {
  switch (id) {
    case kStringMale:
      return L"Male";
    case kStringFemale:
      return L"Female";
    case kStringCreatingThumbnail:
      // The %s marks come back unfilled, so the caller must format the text with as many arguments
      // as it has marks: one here, two for kStringAnalyzingClipWith.
      return L"Creating the thumbnail for title %s";
    case kStringOtherSex:
      return L"Other";
    case kStringAnalyzingClip:
      return L"Analyzing clip %s";
    case kStringLoadingPreset:
      return L"Loading preset information. Please wait a moment.";
    case kStringSearchFolderMissing:
      return L"The search folder does not exist.";
    case kStringNetworkLost:
      return L"The network is no longer available. Please check the connection and restart the application.";
    case kStringFreeSpace:
      return L"Free space";
    case kStringPresetWithoutFolder:
      return L"A preset without a search folder was found.";
    case kStringCheckNetwork:
      return L"Please check the network connection.";
    case kStringContentConfirm:
      return L"Confirm";
    case kStringAnalyzingClipWith:
      return L"Analyzing clip %s with %s";
    default:
      return {};
  }
}
