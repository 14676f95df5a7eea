/*
 * Looks a rate pair up in a fixed table and then maps frame numbers with whole-number arithmetic
 * on the ratio of the two rates. Find is the one way to get an object, so the spans come from
 * table rates and are positive, and the divisions below need no check for zero.
 */
#include "RovaReader/bridge/FrameRateConversion.h"

#include <algorithm>
#include <limits>

namespace {

constexpr INT kProgressive = 2;

struct AcceptedPair {
  UINT64 source;
  UINT64 target;
  bool progressiveSourceOnly;  // the 50p and 60p families must not be fields
  const wchar_t* description;
};

constexpr UINT64 k2997 = RovaMakePair(30000, 1001);
constexpr UINT64 k5994 = RovaMakePair(60000, 1001);
constexpr UINT64 k30 = RovaMakePair(30, 1);
constexpr UINT64 k60 = RovaMakePair(60, 1);
constexpr UINT64 k25 = RovaMakePair(25, 1);
constexpr UINT64 k50 = RovaMakePair(50, 1);

constexpr AcceptedPair kAcceptedPairs[] = {
    {k5994, k2997, true, L"created : 59.94p -> 29.97p"},
    {k5994, k30, true, L"created : 59.94p -> 30p"},
    {k5994, k60, true, L"created : 59.94p -> 60p"},
    {k60, k30, true, L"created : 60p -> 30p"},
    {k60, k2997, true, L"created : 60p -> 29.97p"},
    {k60, k5994, true, L"created : 60p -> 59.94p"},
    {k50, k25, true, L"created : 50p -> 25p"},
    {k2997, k5994, false, L"created : 29.97p(59.94i) -> 59.94p"},
    {k2997, k30, false, L"created : 29.97p(59.94i) -> 30p"},
    {k2997, k60, false, L"created : 29.97p(59.94i) -> 60p"},
    {k30, k60, false, L"created : 30p(60i) -> 60p"},
    {k30, k2997, false, L"created : 30p(60i) -> 29.97p"},
    {k30, k5994, false, L"created : 30p(60i) -> 59.94p"},
    {k25, k50, false, L"created : 25p(50i) -> 50p"},
};

}  // namespace

std::optional<FrameRateConversion> FrameRateConversion::Find(UINT64 source, INT sourceFieldOrder, UINT64 target) {
  for (const AcceptedPair& pair : kAcceptedPairs) {
    if (pair.source != source || pair.target != target) continue;
    // Giving up at once is enough, because no source and target pair occurs twice in the table.
    if (pair.progressiveSourceOnly && sourceFieldOrder != kProgressive) return std::nullopt;
    return FrameRateConversion(source, target, pair.description);
  }
  return std::nullopt;
}

// (source numerator / source denominator) / (target numerator / target
// denominator), kept as a fraction so that ties round the same way for every
// frame.
FrameRateConversion::FrameRateConversion(UINT64 source, UINT64 target, const wchar_t* description)
    : sourceSpan_(INT64{RovaPairFirst(source)} * RovaPairSecond(target)),
      targetSpan_(INT64{RovaPairSecond(source)} * RovaPairFirst(target)),
      description_(description) {}

std::optional<INT> FrameRateConversion::SourceFrame(INT frame) const {
  if (frame < 0) return std::nullopt;
  // Adding half the divisor rounds to nearest. For 25p to 50p the spans are 25 and 50, so frame 1
  // gives (50 + 50) / 100 = 1 and frame 3 gives (150 + 50) / 100 = 2. The spans stay near 60
  // million at most, so the product fits 64 bits for any INT frame.
  const INT64 nearest = (2 * INT64{frame} * sourceSpan_ + targetSpan_) / (2 * targetSpan_);
  if (nearest > std::numeric_limits<INT>::max()) return std::nullopt;
  return static_cast<INT>(nearest);
}

INT FrameRateConversion::ConvertedFrames(INT sourceFrames) const {
  if (sourceFrames <= 0) return 0;
  // The division drops a partial last frame: 101 frames of 59.94p make 50 at 29.97p. Doubling a
  // rate can pass the INT range, so the result is capped.
  const INT64 frames = INT64{sourceFrames} * targetSpan_ / sourceSpan_;
  return static_cast<INT>(std::min<INT64>(frames, std::numeric_limits<INT>::max()));
}
