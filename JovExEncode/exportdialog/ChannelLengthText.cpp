/*
 * Drops the fraction of a second, then picks a text by size: 3725999 ms become 3725 s, shown as 1
 * hour, 2 minutes and 5 seconds.
 */
#include "JovExEncode/exportdialog/ChannelLengthText.h"

#include "JovExEncode/resources/ExEncodeStrings.h"

std::wstring ChannelLengthText(INT milliseconds) {
  const INT seconds = milliseconds / 1000;
  if (seconds >= 3600)
    return FormatExEncodeString(kExStringDurationHours, seconds / 3600, seconds % 3600 / 60, seconds % 60);
  if (seconds < 60) return FormatExEncodeString(kExStringDurationSeconds, seconds);
  return FormatExEncodeString(kExStringDurationMinutes, seconds / 60, seconds % 60);
}
