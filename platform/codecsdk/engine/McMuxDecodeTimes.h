#pragma once
// Decode times for video units that come in decode order with presentation
// times only: the units wait in a window, and each leaves with the smallest
// presentation time still waiting as its decode time, moved back by the
// stream's reordering depth (found on the first window) and never later
// than the unit's own, so that no unit is decoded after it is shown, also
// where a picture left out leaves a gap in the times. Decode times always
// rise; a unit that would break that (a stream reordering deeper than the
// window) is shown no earlier than it is decoded. Each unit lasts the shortest step between
// presentation times seen, so that the last one is shown for as long.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>

#include "platform/codecsdk/engine/AvPointers.h"

namespace platform::codecsdk {

class McMuxDecodeTimes {
 public:
  explicit McMuxDecodeTimes(std::size_t window) : window_(window) {}

  // packet->pts set, in any time base.
  void Add(AvPacketPtr packet);
  // The next unit with its decode time once the window is full (or, with
  // drain, while any waits); null otherwise.
  AvPacketPtr Take(bool drain);

 private:
  const std::size_t window_;
  std::deque<AvPacketPtr> waiting_;
  std::multiset<std::int64_t> times_;
  bool shiftKnown_ = false;
  std::int64_t shift_ = 0;
  bool started_ = false;
  std::int64_t lastDts_ = 0;
  std::int64_t duration_ = 0;
};

}  // namespace platform::codecsdk
