/*
 * Links noted writes by cache key and follows the links to tell whether a region was kept.
 */
#include "platform/gfx/WindowPixelWrites.h"

#include <algorithm>

namespace platform::gfx {

void WindowPixelWrites::Note(qint64 before, qint64 after, const QRect& region) {
  writes_.push_back({before, after, region});
  if (writes_.size() > kKept) writes_.pop_front();
}

bool WindowPixelWrites::Untouched(qint64 since, qint64 now, const QRect& region) const {
  // The keys of an image only grow, so the walk ends.
  qint64 reached = since;
  // With 5 to 6 and 6 to 9 noted, since 5 reaches now 9.
  while (reached != now) {
    const auto next = std::find_if(writes_.begin(), writes_.end(), [reached](const Write& write) {
      return write.before == reached && write.after != reached;
    });
    // A missing link, perhaps dropped as oldest, counts as touched.
    if (next == writes_.end() || next->region.intersects(region)) return false;
    reached = next->after;
  }
  return true;
}

}  // namespace platform::gfx
