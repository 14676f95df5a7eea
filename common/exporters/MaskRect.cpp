#include "common/exporters/MaskRect.h"

#include <algorithm>

std::optional<RECT> MaskRectOnPicture(const RECT& rect, SIZE picture) {
  const auto edges = [](LONG a, LONG b, LONG limit, LONG& low, LONG& high) {
    const LONG end = std::max(limit, LONG{0});
    low = std::clamp(std::min(a, b), LONG{0}, end);
    high = std::clamp(std::max(a, b), LONG{0}, end);
  };
  RECT clipped{};
  edges(rect.left, rect.right, picture.cx, clipped.left, clipped.right);
  edges(rect.top, rect.bottom, picture.cy, clipped.top, clipped.bottom);
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return std::nullopt;
  return clipped;
}
