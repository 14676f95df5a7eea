#pragma once
// The texts of a marker in the still list: the details cells, the icon
// labels chosen by stillTextType and the tooltip lines, through the
// player's one time-code formatter.

#include <string>

#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"
#include "JovUiStateMarkerInfo.h"

// The list's timeline rate and the recording's start time of day in frames
// at that rate, as the tab hands them down.
struct StillListTimeBase {
  INT numerator = 30000;
  INT denominator = 1001;
  INT origin = 0;
};

// The cell text of a column; fileTime is the marker's date as read under
// the list's lock. Empty for the thumbnail column and unknown columns.
std::wstring StillMarkerText(INT columnId, const _JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& fileTime,
                             const TimeCodeDisplay& display, const StillListTimeBase& base);

// The column an icon label shows for the stillTextType setting: 0 file
// name to 5 modified date; -1 (an empty label) for any other value.
INT StillLabelColumn(INT stillTextType);

// "caption : text" lines, each ending in a line feed: file name, channel
// (channels on), type (types on), time code, comment (types on), date.
std::wstring StillTooltipText(const _JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& fileTime,
                              const TimeCodeDisplay& display, const StillListTimeBase& base, bool channelsOn,
                              bool typesOn);
