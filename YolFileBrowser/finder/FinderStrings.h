#pragma once
// The finder's texts from the browser's string table, by id.

#include <string>

#include "platform/win/Types.h"

enum FinderStringId : UINT {
  kStringNoLabel = 149,
  kStringMale = 163,
  kStringFemale = 164,
  kStringNotSpecified = 215,
  kStringOtherSex = 224,
  kStringAll = 244,
  kStringYearsAndOlder = 338,  // "%d years and older"
  kStringRecordingTime = 339,
  kStringYearsOrYounger = 340,  // "%d years old or younger"
};

// Empty for an id the finder does not use.
std::wstring FinderString(UINT id);
