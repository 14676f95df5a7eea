#pragma once
// The Windows Media reader's decoded pictures in decode order, found by
// time: a picture within a quarter frame of a frame's time is that frame's,
// else the picture shown at that time. The frame rate of a stream without
// one is measured from the pictures' spacing. One thread at a time.

#include <deque>
#include <memory>
#include <optional>

#include "platform/win/Types.h"
#include "platform/wmf/NssBuffer.h"

struct DECODE_FRAME {
  INT64 time;  // 100 ns units
  std::shared_ptr<const platform::wmf::NssBuffer> sample;
};

// Where frame n lies at a frame rate, in 100 ns units; none for a rate
// with a zero term.
struct WmvFrameTarget {
  INT64 time;
  INT64 tolerance;  // a quarter frame
};
std::optional<WmvFrameTarget> WmvFrameTargetOf(INT frame, UINT64 frameRate);

class WmvPictureCache {
 public:
  // The picture within the tolerance of the target; else the one before
  // the target when a later one exists too. Not strict: else the one
  // before, or failing that the one after. Null when none fits.
  const DECODE_FRAME* Find(const WmvFrameTarget& target, bool strict) const;
  void Append(DECODE_FRAME picture) { pictures_.push_back(std::move(picture)); }
  // Drops every picture but the one of time (all when it is not held).
  void KeepOnly(INT64 time);
  void Clear() { pictures_.clear(); }
  // The mean spacing of the held pictures over a multiple of six intervals
  // (fewer when fewer are held); none with fewer than two pictures.
  std::optional<INT64> MeanInterval() const;

 private:
  std::deque<DECODE_FRAME> pictures_;
};
