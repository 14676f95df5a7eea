/*
 * Formats a time code as text, adjusting the hours first and adding a frame field if the settings
 * ask for it.
 */
#include "JovFilePlayer/timeline/header/HoverTimeCodeText.h"

#include "platform/text/Format.h"

std::wstring HoverTimeCodeText(const TIME_CODE& code, const TimeCodeDisplay& display, INT rateDenominator) {
  INT hours = code.hours;
  if (display.tcRound24H) hours %= 24;
  // Follows the 24-hour wrap: 26 hours wrapped to 2 show as 26 again.
  if (display.displayTimecodeMode == 2 && hours < 6) hours += 24;
  if (!display.rcCounterFrame) return platform::FormatWide(L"%02d:%02d:%02d", hours, code.minutes, code.seconds);
  const bool dropFrame = display.tcDropFrame && rateDenominator == 1001;
  // Keeps the field at two digits: frame 118 at 120 fps shows as 59.
  const INT frames = code.fps <= 60 ? code.frames : code.fps <= 120 ? code.frames / 2 : code.frames / 4;
  return platform::FormatWide(L"%02d:%02d:%02d%s%02d", hours, code.minutes, code.seconds, dropFrame ? L";" : L":",
                              frames);
}
