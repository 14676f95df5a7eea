/*
 * Looks each text up in a switch over fixed English literals; the two age texts still hold a %d
 * that needs formatting with an int before display.
 */
#include "YolFileBrowser/finder/FinderStrings.h"

std::wstring FinderString(UINT id) {
  switch (id) {
    case kStringNoLabel:
      return L"No label";
    case kStringMale:
      return L"Male";
    case kStringFemale:
      return L"Female";
    case kStringNotSpecified:
      return L"Not specified";
    case kStringOtherSex:
      return L"Other";
    case kStringAll:
      return L"All";
    case kStringYearsAndOlder:
      return L"%d years and older";
    case kStringRecordingTime:
      return L"Recording time";
    case kStringYearsOrYounger:
      return L"%d years old or younger";
    default:
      return {};
  }
}
