#pragma once
// The pixel formats of decoded stills, named as the platform's image
// decoders report them, and the two choices each leads to: the FourCC the
// reader reports for the stream, and the layout its pictures are handed to
// the colour converter in. The two tables are separate and need not agree;
// the conversion into the caller's FourCC absorbs the difference.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/win/Types.h"

enum class StillPixelKind {
  Bgr24,
  Bgr32,
  Bgra32,
  Rgb24,
  Rgb32,
  Rgba32,
  Bgr48,
  Rgb48,
  Rgba64,
  Bgra64,
  Indexed,  // palette and bi-level pictures
  Other,    // grey, CMYK and the rest
};

StillPixelKind KindOfDecoded(AVPixelFormat format);

// BGRA or A64L; known is false for a kind the table does not name (then BGRA).
UINT ReportedFourCC(StillPixelKind kind, bool* known);

struct PreparedLayout {
  AVPixelFormat format;  // what the decoded picture is turned into
  UINT fourCC;           // the same layout as the converter names it
  bool known;            // false: the fallback for kinds the table does not name
};
PreparedLayout PreparedLayoutOf(StillPixelKind kind);
