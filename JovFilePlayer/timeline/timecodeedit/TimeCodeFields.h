#pragma once
// The text rules of the time-code edit: digits shown as HH:MM:SS:FF (or
// HH:MM:SS without a frame field), the fields read back from such a text,
// and the frame count a time code names, with drop-frame numbering.

#include <string>
#include <string_view>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"

// The rate rounded up to whole frames per second; 0 when a term is not
// positive.
INT NominalFps(INT numerator, INT denominator);

// Frames dropped at each minute but every tenth: 2, 4 or 8 at 30, 60 or 120
// fps; 0 at any other rate.
INT DroppedFramesPerMinute(INT fps);

// The text without its ":" and ";".
std::wstring WithoutSeparators(std::wstring_view text);

// Digits in display form: two-character pieces from the right (a single
// leading character on its own) joined by ":", the last separator being ";"
// when frames are shown in drop-frame notation.
std::wstring FormatTimeCodeDigits(std::wstring_view digits, bool showFrames, bool dropFrame);

// Reads a text of the edit: separators removed, the first 8 characters (6
// without a frame field) cut into two-character pieces from the right, the
// last the frames (or the seconds), a missing piece or one that does not
// start with a digit 0. fps and the drop-frame flag come from the arguments.
// Without a frame field the frames are those of the second's first frame.
TIME_CODE ParseTimeCodeFields(std::wstring_view text, INT fps, bool showFrames, bool dropFrame);

// The frame a time code names: a drop-frame code skips the numbers dropped
// at each minute but every tenth. Negative for negative fields.
INT64 TimeCodeToFrame(const TIME_CODE& code);

// The frame, below 0 taken as 0 and past 99:59:59 as that second's last
// frame, as the digits of its time code:
// "%02d%02d%02d%02d" (hours, minutes, seconds, frames) or "%02d%02d%02d".
std::wstring TimeCodeDigitsOf(INT64 frame, INT numerator, INT denominator, bool dropFrame, bool showFrames);
