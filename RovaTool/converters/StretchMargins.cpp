#include "RovaTool/converters/StretchMargins.h"

#include "RovaTool/records/AspectRatio.h"
#include "RovaVideoInfo.h"

namespace {

// Products of four 32-bit terms.
using Wide = __int128;

constexpr INT kNtscStoredRows = 486;
constexpr INT kNtscRows = 480;
constexpr INT kHdStoredRows = 1088;
constexpr INT kHdRows = 1080;

INT64 Even(Wide value) { return static_cast<INT64>(value / 2 * 2); }
// An even number close to half of value, so that chroma rows and pairs stay whole.
INT64 HalfEven(INT64 value) { return value / 4 * 2; }

// The rows that show of a side whose stored height carries hidden lines
// (486-line NTSC, 1088-line coded HD) when the other side has only the
// shown ones, and the margin above them. Consumes the field swap when the
// hidden lines absorb it.
struct ShownRows {
  INT64 rows;
  INT64 top;
};

ShownRows Shown(INT height, INT otherHeight, bool& fieldSwap) {
  if (height == kNtscStoredRows && otherHeight == kNtscRows) {
    const ShownRows shown{kNtscRows, fieldSwap ? 3 : 2};
    fieldSwap = false;
    return shown;
  }
  if (height == kHdStoredRows && otherHeight == kHdRows) {
    fieldSwap = false;
    return {kHdRows, 2};
  }
  return {height, 0};
}

bool Defined(const PictureShape& shape) {
  return shape.width > 0 && shape.height > 0 && RovaPairFirst(shape.displayAspectRatio) != 0 &&
         RovaPairSecond(shape.displayAspectRatio) != 0;
}

AspectRatio PixelAspect(INT64 width, INT64 rows, UINT64 display) {
  return PixelAspectFromDisplay(
      static_cast<UINT>(width), static_cast<UINT>(rows),
      {static_cast<UINT>(RovaPairFirst(display)), static_cast<UINT>(RovaPairSecond(display))});
}

}  // namespace

std::optional<StretchMargins> ComputeStretchMargins(const PictureShape& source, const PictureShape& destination,
                                                    bool fieldSwap, INT mode) {
  const UINT64 destinationDisplay =
      mode == static_cast<INT>(StretchFit::Stretch) ? source.displayAspectRatio : destination.displayAspectRatio;
  if (!Defined(source) || !Defined({destination.width, destination.height, destinationDisplay})) return std::nullopt;
  const bool crop = mode == static_cast<INT>(StretchFit::Crop);

  StretchMargins margins;
  const ShownRows a = Shown(source.height, destination.height, fieldSwap);
  const ShownRows b = Shown(destination.height, source.height, fieldSwap);
  margins.source.top = a.top;
  margins.destination.top = b.top;
  const INT64 aW = source.width;
  const INT64 aH = a.rows;
  const INT64 bW = destination.width;
  const INT64 bH = b.rows;
  const AspectRatio aPar = PixelAspect(aW, aH, source.displayAspectRatio);
  const AspectRatio bPar = PixelAspect(bW, bH, destinationDisplay);
  const Wide aPn = aPar.numerator, aPd = aPar.denominator, bPn = bPar.numerator, bPd = bPar.denominator;

  // Which side is relatively wider decides where the picture is cut or
  // barred.
  const Wide s = Wide{destination.height} * aW * aPn * bPd;
  const Wide t = Wide{bW} * aH * aPd * bPn;
  INT64 sourceWidth = aW, sourceRows = aH, destinationWidth = bW, destinationRows = bH;
  if (s > t) {
    if (crop) {
      sourceWidth = Even(t / (bPd * aPn * bH));
      margins.source.left += HalfEven(aW - sourceWidth);
    } else {
      destinationRows = static_cast<INT64>(t / (bPd * aPn * aW));
      margins.destination.top += HalfEven(bH - destinationRows);
    }
  } else if (crop) {
    sourceRows = static_cast<INT64>((bH * aW * bPd * aPn) / (bPn * aPd * bW));
    margins.source.top += HalfEven(aH - sourceRows);
  } else {
    destinationWidth = Even((bH * aW * bPd * aPn) / (bPn * aPd * aH));
    margins.destination.left += HalfEven(bW - destinationWidth);
  }
  // One line down swaps which field comes first.
  if (fieldSwap) margins.source.top += 1;

  margins.source.right = source.width - margins.source.left - sourceWidth;
  margins.source.bottom = source.height - margins.source.top - sourceRows;
  if (margins.source.bottom < 0) margins.source.bottom = 0;  // the swap's line falls off the bottom
  margins.destination.right = destination.width - margins.destination.left - destinationWidth;
  margins.destination.bottom = destination.height - margins.destination.top - destinationRows;
  return margins;
}
