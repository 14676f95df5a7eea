#pragma once
// Where an in/out range's still image lies on one file of its track: the
// overlap of the range [in, out) and the file's span [fileStart, fileEnd)
// on the timeline, in frames relative to the file's first frame.

#include <optional>

#include "platform/win/Types.h"

struct FileFrameSpan {
  INT start = 0;
  INT end = 0;  // exclusive

  friend bool operator==(const FileFrameSpan&, const FileFrameSpan&) = default;
};

// None when the range and the file do not overlap.
std::optional<FileFrameSpan> OverlaySpanOnFile(INT fileStart, INT fileEnd, INT in, INT out);

// Whether the range [in, out) and the file's span share a frame.
bool RangeTouchesFile(INT fileStart, INT fileEnd, INT in, INT out);
