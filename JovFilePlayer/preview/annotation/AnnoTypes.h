#pragma once
// What the annotation objects, the drawing model and the palettes share:
// normalised points, the separator between runs, the kinds, the colour
// table and the pen widths.

#include <vector>

#include "platform/win/Records.h"

// A position divided by the height of the drawing area, on both axes.
struct AnnoPoint {
  float x;
  float y;

  friend constexpr bool operator==(const AnnoPoint&, const AnnoPoint&) = default;
};

using AnnoPoints = std::vector<AnnoPoint>;

// Parts a point list into runs, each drawn as one polyline.
inline constexpr AnnoPoint kAnnoSeparator{-1.0f, -1.0f};

inline bool IsAnnoSeparator(const AnnoPoint& point) { return point == kAnnoSeparator; }

struct AnnoScale {
  float x;
  float y;
};

// The tools of the palettes; the kinds of the objects drawn with them.
enum AnnoTool : int {
  kAnnoToolSelect = 0,
  kAnnoToolEraser = 1,
  kAnnoToolFree = 2,
  kAnnoToolLine = 3,
  kAnnoToolArrow = 4,
  kAnnoToolMask = 5,
  kAnnoToolRect = 6,
  kAnnoToolEllipse = 7,
  kAnnoToolPoint = 8,
};

inline constexpr int kAnnoColourCount = 8;
inline constexpr int kAnnoThicknessCount = 3;

// The palette's colour as 0x00BBGGRR; white for an index outside the table.
DWORD AnnoColourOf(int index);
// The pen width in pixels of a thickness kind (0 thin, 1 medium, 2 thick;
// another value is medium) at the horizontal DPI scale.
int AnnoPenWidthOf(int kind, float scaleX);
