#include "platform/codecsdk/engine/McMuxDecodeTimes.h"

#include <algorithm>
#include <vector>

namespace platform::codecsdk {

void McMuxDecodeTimes::Add(AvPacketPtr packet) {
  times_.insert(packet->pts);
  waiting_.push_back(std::move(packet));
}

AvPacketPtr McMuxDecodeTimes::Take(bool drain) {
  if (waiting_.empty() || (!drain && waiting_.size() <= window_)) return nullptr;
  if (!shiftKnown_) {
    // How far the first units are shown before their place in display order.
    std::vector<std::int64_t> sorted(times_.begin(), times_.end());
    for (std::size_t i = 0; i < waiting_.size(); ++i) shift_ = std::max(shift_, sorted[i] - waiting_[i]->pts);
    shiftKnown_ = true;
  }
  AvPacketPtr packet = std::move(waiting_.front());
  waiting_.pop_front();
  const auto smallest = times_.begin();
  // A gap in the presentation times (a picture left out) would put a later
  // time here: no unit is decoded after it is shown.
  std::int64_t dts = std::min(*smallest - shift_, packet->pts);
  const std::int64_t shown = *smallest;
  times_.erase(smallest);
  if (!times_.empty() && *times_.begin() > shown && (duration_ == 0 || *times_.begin() - shown < duration_))
    duration_ = *times_.begin() - shown;
  packet->duration = duration_;
  if (started_ && dts <= lastDts_) dts = lastDts_ + 1;
  if (packet->pts < dts) packet->pts = dts;
  packet->dts = dts;
  lastDts_ = dts;
  started_ = true;
  return packet;
}

}  // namespace platform::codecsdk
