/*
 * Computes where a finding lies on the timeline from its frame within the movie, and chooses the
 * base name for its stills.
 */
#include "JovFilePlayer/services/analysis/AnalysisPlacement.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>

namespace {

constexpr std::size_t kStillBaseLimit = 100;

bool IsPlainNamePart(const std::wstring& name) {
  return !name.empty() && name.size() <= kStillBaseLimit && name.front() != L'.' &&
         std::none_of(name.begin(), name.end(),
                      [](wchar_t c) { return c == L'/' || c == L'\\' || std::iswcntrl(static_cast<wint_t>(c)) != 0; });
}

}  // namespace

std::optional<AnalysisPlacement> PlaceAnalysisResult(const _ANALYSIS_RESULT& result, INT start, INT end) {
  // With start 100 and end 200, a finding at 90 lasting 30 gives frame 190 and out 200, not 220;
  // one at 100 gives frame 200 and is dropped. The check against end also makes the cast back to
  // INT fit.
  const std::int64_t frame = std::int64_t{start} + result.eventFrame;
  if (result.eventFrame < 0 || frame >= end) return std::nullopt;
  AnalysisPlacement placement{static_cast<INT>(frame), std::nullopt};
  if (result.durationFrame > 0)
    placement.out = static_cast<INT>(std::min<std::int64_t>(frame + result.durationFrame, end));
  return placement;
}

std::wstring AnalysisStillBaseName(const ANALYSIS_DATA& data) {
  return IsPlainNamePart(data.displayName) ? data.displayName : data.tag;
}
