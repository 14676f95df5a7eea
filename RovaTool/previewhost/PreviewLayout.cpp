/*
 * Turns a layout code into track rectangles and finds the track under a point. FamilyOf sorts the
 * code into a family, and PreviewLayoutRects computes the rectangles that both the listing and the
 * hit test use, so the two agree on where a track lies. Nothing is stored between calls; code,
 * track count and size come in each time. KeepPreviewAspect stands apart and fits a rectangle to a
 * ratio.
 */
#include "RovaTool/previewhost/PreviewLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

enum class Family { MainWithSmall, MainWithColumn, Single, EqualSplit, None };

Family FamilyOf(INT code) {
  if (code >= 0 && code <= 3) return Family::MainWithSmall;
  if (code >= 16 && code <= 19) return Family::MainWithColumn;
  if (code >= 32 && code <= 35) return Family::Single;
  if (code == kPreviewLayoutEqualSplit) return Family::EqualSplit;
  return Family::None;
}

LONG Even(LONG value) { return value / 2 * 2; }

RECT MakeEven(RECT rect) { return {Even(rect.left), Even(rect.top), Even(rect.right), Even(rect.bottom)}; }

// The right and bottom edges are excluded, so a point on the border between two neighbours hits
// just one of them.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

INT PreviewMainTrack(INT code, INT trackCount) {
  // The low two bits give the track because the families start at 0, 16 and 32, all multiples of
  // four; the equal split yields 0.
  const INT chosen = code & 0x3;
  return chosen < trackCount ? chosen : 0;
}

INT NormalizePreviewLayout(INT code, INT trackCount) {
  switch (FamilyOf(code)) {
    case Family::MainWithSmall:
    case Family::MainWithColumn:
    case Family::Single:
      return (code & ~0x3) + ((code & 0x3) < trackCount ? (code & 0x3) : 0);
    case Family::EqualSplit:
      return code;
    case Family::None:
      break;
  }
  return 0;
}

std::vector<RECT> PreviewLayoutRects(INT code, INT trackCount, LONG width, LONG height) {
  const Family family = FamilyOf(code);
  if (family == Family::None) return {};
  std::vector<RECT> rects(static_cast<size_t>(std::max(0, trackCount)), RECT{0, 0, width, height});
  // A lone track keeps the whole window in each family, without rounding to even edges.
  if (trackCount < 2) return rects;
  const INT main = PreviewMainTrack(code, trackCount);
  for (INT i = 0; i < trackCount; ++i) {
    RECT& rect = rects[static_cast<size_t>(i)];
    // Numbers the other tracks without a hole: with main track 1 of three, tracks 0 and 2 get
    // slots 0 and 1.
    const LONG slot = i < main ? i : i - 1;
    switch (family) {
      case Family::MainWithSmall:
        if (i != main) {
          // In an 800 x 600 window the gap is 10 and the height 120, so slot 1 lies at left 630,
          // top 140, right 790, bottom 260.
          const LONG gap = height / 60;
          const LONG side = height / 5;
          const LONG top = gap + slot * (side + gap);
          rect = {width - gap - width / 5, top, width - gap, top + side};
        }
        break;
      case Family::MainWithColumn: {
        const LONG split = (3 * width) / 4;
        const LONG third = height / 3;
        rect = MakeEven(i == main ? RECT{0, 0, split, height} : RECT{split, slot * third, width, slot * third + third});
        break;
      }
      case Family::Single:
        if (i != main) rect = {0, 0, 0, 0};
        break;
      case Family::EqualSplit:
        if (trackCount == 2) {
          rect = MakeEven(i == 0 ? RECT{0, 0, width / 2, height} : RECT{width / 2, 0, width, height});
        } else {
          // Odd tracks go right, tracks 2 and 3 go below; three tracks leave the lower right
          // quarter empty.
          const bool right = (i & 1) != 0;
          const bool lower = ((i / 2) & 1) != 0;
          rect = MakeEven(
              {right ? width / 2 : 0, lower ? height / 2 : 0, right ? width : width / 2, lower ? height : height / 2});
        }
        break;
      case Family::None:
        break;
    }
  }
  return rects;
}

HRESULT GetPreviewTrackRects(INT code, INT trackCount, LONG width, LONG height, INT capacity, RECT* rects, INT* count) {
  if (FamilyOf(code) == Family::None) return E_FAIL;
  const std::vector<RECT> all = PreviewLayoutRects(code, trackCount, width, height);
  // A negative capacity counts as 0, and rects may be null when nothing is to be written.
  const INT written = std::clamp(capacity, 0, static_cast<INT>(all.size()));
  if (written > 0 && !rects) return E_POINTER;
  std::copy_n(all.begin(), written, rects);
  if (count) *count = written;
  return capacity < trackCount ? S_FALSE : S_OK;
}

HRESULT PreviewTrackFromPoint(INT code, INT trackCount, LONG width, LONG height, POINT point, INT* track) {
  if (!track) return E_POINTER;
  *track = 0;
  const Family family = FamilyOf(code);
  if (family == Family::None) return E_FAIL;
  if (family == Family::Single) {
    *track = code - 32;
    return S_OK;
  }
  const std::vector<RECT> rects = PreviewLayoutRects(code, trackCount, width, height);
  const INT main = PreviewMainTrack(code, trackCount);
  for (INT i = 0; i < trackCount; ++i) {
    if (family == Family::MainWithSmall && i == main) continue;
    if (Contains(rects[static_cast<size_t>(i)], point)) {
      *track = i;
      return S_OK;
    }
  }
  // The main track was skipped above so that small pictures win; it takes whatever point they
  // leave.
  if (family != Family::MainWithSmall) return E_FAIL;
  *track = main;
  return S_OK;
}

void KeepPreviewAspect(INT ratioX, INT ratioY, INT* x, INT* y, INT* width, INT* height) {
  if (ratioX == 0 || ratioY == 0) return;
  const std::int64_t rx = ratioX;
  const std::int64_t ry = ratioY;
  // Cross products in 64 bits compare the shapes without rounding or overflow. For 16:9, 800 x 600
  // gives 9600 > 7200, so the height becomes 450 and y moves down 75; 1000 x 450 becomes 800 wide
  // with x moved 100.
  if (*height * rx > *width * ry) {
    const INT narrowed = static_cast<INT>(*width * ry / rx);
    *y += (*height - narrowed) / 2;
    *height = narrowed;
  } else {
    const INT narrowed = static_cast<INT>(*height * rx / ry);
    *x += (*width - narrowed) / 2;
    *width = narrowed;
  }
}
