#include "YolFileBrowser/shellbase/BrowserShellStrings.h"

std::wstring BrowserShellString(UINT id) {
  switch (id) {
    case kStringIdleLogout:
      return L"The application will be closed because no operation was performed for a certain period of time";
    case kStringOtherSort:
      return L"Other";
    case kStringLibrary:
      return L"Library";
    case kStringError:
      return L"Error";
    case kStringCopyPreviousSettings:
      return L"The settings in previous version were found. Do you want to copy the settings?";
    case kStringNoPresetRegistered:
      return L"There are no presets registered in the library. \nPlease register a preset.";
    case kStringIncorrectOptionValue:
      return L"Incorrect value for command line option [%s]";
    case kStringUnparsedOption:
      return L"A command line option was specified that could not be parsed [%s]";
    case kStringFavorites:
      return L"Favorites";
    case kStringNetwork:
      return L"Network";
    case kStringLoginId:
      return L"LOGIN ID";
    case kStringNetworkAccessFailed:
      return L"Unable to access the shared data storage folder of the network";
    case kStringConfirm:
      return L"Confirm";
    case kStringApplicationTitle:
      return L"Fernhill";
    case kStringClipCacheSetAside:
      return L"The clip cache could not be read. It was kept as [%s] and a new one was made: the recordings of "
             L"the presets are listed again as their folders are read.";
    case kStringPresetStoreSetAside:
      return L"The preset store could not be read. It was kept as [%s] and a new one was made: the presets must "
             L"be registered again.";
    case kStringLabelStoreSetAside:
      return L"The label store could not be read. It was kept as [%s] and a new one was made: the labels are back "
             L"to their first names and colours.";
    default:
      return {};
  }
}

std::wstring BrowserShellString(UINT id, const std::wstring& value) {
  std::wstring text = BrowserShellString(id);
  const std::size_t placeholder = text.find(L"%s");
  if (placeholder != std::wstring::npos) text.replace(placeholder, 2, value);
  return text;
}
