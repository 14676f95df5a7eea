#pragma once
// One integer key of a settings file: the section it lies in, its name and
// what it reads as when the file has none. A key whose default follows a
// player sub-feature reads 1 while that feature is on, else 0.

#include "platform/win/Types.h"

struct IntSettingKey {
  const char* section;
  const char* key;
  INT defaultValue;
  INT defaultFromSubFeature = -1;
};
