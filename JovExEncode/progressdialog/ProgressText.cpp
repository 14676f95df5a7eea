/*
 * Builds the label from the share done and the elapsed seconds, extrapolating linearly for the
 * time left.
 */
#include "JovExEncode/progressdialog/ProgressText.h"

#include "JovExEncode/resources/ExEncodeStrings.h"

namespace {

constexpr LONGLONG kSecondsBeforeEstimate = 3;

}  // namespace

std::wstring CurrentProgressText(INT permille, LONGLONG elapsedSeconds) {
  const double percent = permille / 10.0;
  std::wstring text = LoadExEncodeString(kExStringCurrentProgressPrefix);
  // The zero test also guards the division below.
  if (permille == 0 || elapsedSeconds < kSecondsBeforeEstimate)
    return text + FormatExEncodeString(kExStringPercent, percent);
  // At 250 permille after 60 s the whole job is put at 240 s, leaving 180 s, shown as 0 h, 3 min,
  // 0 s.
  const LONGLONG remaining = elapsedSeconds * 1000 / permille - elapsedSeconds;
  return text + FormatExEncodeString(kExStringPercentRemaining, percent, static_cast<int>(remaining / 3600),
                                     static_cast<int>(remaining / 60 % 60), static_cast<int>(remaining % 60));
}
