#pragma once
// What the still image overlay dialog makes of its controls' texts: the
// position fields and the image path. The path is outside input, so only a
// regular file whose path fits the overlay record counts, and the picture
// is tried with a bounded allocation.

#include <string>

#include "platform/win/Types.h"

struct OverlayPosition {
  INT x = 0;
  INT y = 0;
};

// The X and Y texts of "Free placement": decimal numbers with leading
// blanks and a sign, read up to the first other character. A value outside
// -10000..10000 becomes 0; an X text without a number makes both 0, a Y text
// without one makes y 0.
OverlayPosition PositionFromTexts(const std::wstring& xText, const std::wstring& yText);

enum class OverlayPathCheck {
  Empty,
  TooLong,   // does not fit the record with its terminator
  NotAFile,  // missing, or not a regular file
  Usable,
};
OverlayPathCheck CheckOverlayPath(const std::wstring& path);

// True when the file decodes as a picture within the reader's allocation limit.
bool LoadsAsOverlayImage(const std::wstring& path);
