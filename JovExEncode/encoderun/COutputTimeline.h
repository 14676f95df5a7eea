#pragma once
// The run's output pictures on one time line over all its sections. Each
// section has a frame-rate converter of its own, which starts a section on
// its first picture and holds the last one to the section's end, so every
// converted section would round its length up by up to a picture and each
// seam of a job would add one. A section may add only the pictures that
// start before the run's time at its end.

#include "RovaVideoInfo.h"

class COutputTimeline {
 public:
  explicit COutputTimeline(UINT64 outputRate);

  // The pictures a section of reads source pictures at sourceRate may add.
  INT64 SectionPictures(UINT64 sourceRate, INT64 reads) const;
  // The section's reads and the pictures it did add.
  void Advance(UINT64 sourceRate, INT64 reads, INT64 pictures);

 private:
  INT64 outputTicks_;
  INT64 ticks_ = 0;
  INT64 pictures_ = 0;
};
