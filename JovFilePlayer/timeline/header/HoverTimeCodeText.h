#pragma once
// The time code under the hover picture: the record the seek bar filled,
// shown by the time-code display settings. The drop-frame separator needs
// the setting and a rate denominator of 1001.

#include <string>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"

std::wstring HoverTimeCodeText(const TIME_CODE& code, const TimeCodeDisplay& display, INT rateDenominator);
