#pragma once
// The times of the samples a demuxer marks hidden (decoded only for the
// pictures after them, as an edit list hides them): a decoder notes each
// sample it feeds and drops the picture of a hidden sample's time instead of
// handing it out, as the codec SDK decoder drops it by the sample's flag.
// A flush forgets them. The decode thread's own, under its lock.

#include <unordered_set>

#include "RovaReader/contract/MCLLDemuxer.h"

class HiddenPictureTimes {
 public:
  void Note(const McSampleRecord& sample) {
    if (sample.Hidden() && sample.Data() && sample.Size() > 0) times_.insert(sample.TimeStamp());
  }
  // True, once, for the picture of a hidden sample.
  bool Drop(INT64 pictureTime) { return times_.erase(pictureTime) > 0; }
  void Clear() { times_.clear(); }

 private:
  std::unordered_set<INT64> times_;
};
