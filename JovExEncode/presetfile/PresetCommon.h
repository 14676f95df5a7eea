#pragma once
// The elements every preset file has beside its format: the display name in
// as many languages as wanted, the place in the preset list and the
// playback speed.

#include <tinyxml2.h>

#include <string>

#include "TeskLogger.h"

namespace presetfile {

struct PresetCommon {
  std::wstring name;
  INT displayPriority = 5000;
  INT speedRate = 100;  // percent, 10 to 10000
};

// Reads the children of "encodePreset" and logs each name read and the one
// chosen: the first name, in ascending language id order, whose language is
// the user interface's; else the name with the lowest id (normally the one
// without "lang"); "Untitled Preset" when the file names none.
PresetCommon ReadPresetCommon(ITeskLogger& log, const tinyxml2::XMLElement& encodePreset);

}  // namespace presetfile
