/*
 * Converts between the edit's digits, time code fields and frame numbers. Both display and parsing
 * cut the digits into pairs from the right, so a short entry fills the smallest fields first.
 * TimeCodeToFrame and TimeCodeDigitsOf are the two halves of the normalising round trip, the
 * second relying on FrameToTimeCode for the drop-frame split.
 */
#include "JovFilePlayer/timeline/timecodeedit/TimeCodeFields.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/text/Format.h"

namespace {

// Two-character pieces from the right, in their order from the left.
std::vector<std::wstring_view> PairsFromRight(std::wstring_view text) {
  // An odd count leaves the single character at the front: "12345" becomes "1", "23", "45".
  std::vector<std::wstring_view> pieces;
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = end >= 2 ? end - 2 : 0;
    pieces.insert(pieces.begin(), text.substr(start, end - start));
    end = start;
  }
  return pieces;
}

// Stops at the first character that is no digit. The pieces passed in hold at most two characters,
// so the value stays below 100.
INT LeadingNumber(std::wstring_view piece) {
  INT value = 0;
  for (const wchar_t c : piece) {
    if (c < L'0' || c > L'9') break;
    value = value * 10 + (c - L'0');
  }
  return value;
}

}  // namespace

INT NominalFps(INT numerator, INT denominator) {
  if (numerator <= 0 || denominator <= 0) return 0;
  // Adding denominator - 1 before dividing rounds up: 30000/1001 gives 31000 / 1001 = 30. The sum
  // is made in 64 bits to avoid overflow.
  return static_cast<INT>((INT64{numerator} + denominator - 1) / denominator);
}

INT DroppedFramesPerMinute(INT fps) {
  switch (fps) {
    case 30:
      return 2;
    case 60:
      return 4;
    case 120:
      return 8;
    default:
      return 0;
  }
}

std::wstring WithoutSeparators(std::wstring_view text) {
  std::wstring digits;
  for (const wchar_t c : text)
    if (c != L':' && c != L';') digits += c;
  return digits;
}

std::wstring FormatTimeCodeDigits(std::wstring_view digits, bool showFrames, bool dropFrame) {
  const std::vector<std::wstring_view> pieces = PairsFromRight(digits);
  std::wstring text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += (i + 1 == pieces.size() && showFrames && dropFrame) ? L';' : L':';
    text += pieces[i];
  }
  return text;
}

TIME_CODE ParseTimeCodeFields(std::wstring_view text, INT fps, bool showFrames, bool dropFrame) {
  const std::wstring digits = WithoutSeparators(text).substr(0, showFrames ? 8 : 6);
  const std::vector<std::wstring_view> pieces = PairsFromRight(digits);
  // From the right: frames (when shown), seconds, minutes, hours.
  INT fields[4] = {};
  const std::size_t count = showFrames ? 4 : 3;
  // Pieces that are not there leave their field 0: "130" without frames is 1 minute 30 seconds.
  for (std::size_t i = 0; i < pieces.size() && i < count; ++i) fields[i] = LeadingNumber(pieces[pieces.size() - 1 - i]);
  TIME_CODE code{};
  code.dropFrame = dropFrame ? 1 : 0;
  code.fps = fps;
  const std::size_t seconds = showFrames ? 1 : 0;
  if (showFrames) code.frames = fields[0];
  code.seconds = fields[seconds];
  code.minutes = fields[seconds + 1];
  code.hours = fields[seconds + 2];
  // Without a frame field a second names its first frame, which is not
  // frame 0 at a minute that drops numbers.
  const INT64 minute = INT64{code.hours} * 60 + code.minutes;
  // At 30 fps, 00:01:00 gets 2 frames and so names frame 1800; with 0 it would name 1798, which
  // still shows as 00:00:59.
  if (!showFrames && dropFrame && code.seconds == 0 && minute % 10 != 0) code.frames = DroppedFramesPerMinute(fps);
  return code;
}

INT64 TimeCodeToFrame(const TIME_CODE& code) {
  const INT64 minutes = INT64{code.hours} * 60 + code.minutes;
  INT64 frame = (minutes * 60 + code.seconds) * code.fps + code.frames;
  // Tenth minutes drop nothing, so they are taken off the count: at 30 fps 00:10:00;00 is 18000 -
  // 2 * (10 - 1) = 17982.
  if (code.dropFrame) frame -= DroppedFramesPerMinute(code.fps) * (minutes - minutes / 10);
  return frame;
}

std::wstring TimeCodeDigitsOf(INT64 frame, INT numerator, INT denominator, bool dropFrame, bool showFrames) {
  // Two digits of hours: a later frame is shown as 99:59:59 and its last frame.
  const INT fps = NominalFps(numerator, denominator);
  const TIME_CODE last{dropFrame && denominator == 1001 ? 1 : 0, fps, 99, 59, 59, fps - 1};
  // The second limit is there because FrameToTimeCode takes an INT: at 6000 fps, 100 hours are
  // 2,160,000,000 frames, more than it holds.
  const INT64 shown =
      std::clamp<INT64>(frame, 0, std::min<INT64>(TimeCodeToFrame(last), std::numeric_limits<INT>::max()));
  TIME_CODE code{};
  FrameToTimeCode(static_cast<INT>(shown), numerator, denominator, dropFrame ? TRUE : FALSE, &code);
  return showFrames ? platform::FormatWide(L"%02d%02d%02d%02d", code.hours, code.minutes, code.seconds, code.frames)
                    : platform::FormatWide(L"%02d%02d%02d", code.hours, code.minutes, code.seconds);
}
