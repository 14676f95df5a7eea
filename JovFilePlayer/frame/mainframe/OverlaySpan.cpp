/*
 * Clips the range to the file with max and min, then shifts by fileStart: file [100, 200) and
 * range [150, 250) give {50, 100}.
 */
#include "JovFilePlayer/frame/mainframe/OverlaySpan.h"

#include <algorithm>

bool RangeTouchesFile(INT fileStart, INT fileEnd, INT in, INT out) { return in < fileEnd && fileStart < out; }

std::optional<FileFrameSpan> OverlaySpanOnFile(INT fileStart, INT fileEnd, INT in, INT out) {
  if (!RangeTouchesFile(fileStart, fileEnd, in, out)) return std::nullopt;
  const INT start = std::max(fileStart, in);
  const INT end = std::min(fileEnd, out);
  // An empty range inside the file, such as [150, 150), passes the first test and ends here.
  if (end <= start) return std::nullopt;
  return FileFrameSpan{start - fileStart, end - fileStart};
}
