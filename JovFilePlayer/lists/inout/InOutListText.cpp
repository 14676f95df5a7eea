/*
 * Turns a range or a frame total into text, leaving the time-code format to the TimeCodeDisplay
 * passed in. A rate numerator of 0 means that no time can be shown.
 */
#include "JovFilePlayer/lists/inout/InOutListText.h"

#include <algorithm>
#include <limits>

#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "platform/text/Format.h"

std::wstring InOutCellText(INT columnId, const _IN_OUT_W_IMAGE_INFO& range, INT ordinal, const TimeCodeDisplay& display,
                           const InOutListTimeBase& base) {
  switch (columnId) {
    case kInOutColumnIn:
    case kInOutColumnOut:
    case kInOutColumnDuration:
      break;
    case kInOutColumnOrdinal:
      return ordinal > 0 ? platform::FormatWide(L"%d", ordinal) : std::wstring();
    default:
      return {};
  }
  // Checked after the switch, so ordinals still appear without a rate.
  if (base.numerator == 0) return {};
  if (columnId == kInOutColumnIn) return display.Position(range.in, base.origin, base.numerator, base.denominator);
  if (columnId == kInOutColumnOut) return display.Position(range.out, base.origin, base.numerator, base.denominator);
  // Subtracted in 64 bits, since an OUT of 2147483647 less an IN of -1 would overflow INT; the
  // result is then clamped to what Duration takes.
  const INT64 length =
      std::clamp<INT64>(INT64{range.out} - range.in, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max());
  return display.Duration(static_cast<INT>(length), base.numerator, base.denominator);
}

std::wstring InOutSummaryText(bool bound, INT64 totalFrames, const TimeCodeDisplay& display,
                              const InOutListTimeBase& base) {
  if (bound && base.numerator != 0) {
    const INT64 shown =
        std::clamp<INT64>(totalFrames, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max());
    return display.Duration(static_cast<INT>(shown), base.numerator, base.denominator);
  }
  if (!display.rcCounterFrame) return L"--:--:--";
  // The semicolon needs both a denominator of 1001 and the drop-frame setting, giving
  // "--:--:--;--"; otherwise the last separator is a colon.
  const bool dropFrame = base.denominator == 1001 && display.tcDropFrame != 0;
  return platform::FormatWide(L"--:--:--%s--", dropFrame ? L";" : L":");
}
