/*
 * Maps colour indexes and thickness kinds to drawing values, with a fallback for unknown ones.
 */
#include "JovFilePlayer/preview/annotation/AnnoTypes.h"

DWORD AnnoColourOf(int index) {
  constexpr DWORD kColours[kAnnoColourCount] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  return index >= 0 && index < kAnnoColourCount ? kColours[index] : 0xFFFFFF;
}

int AnnoPenWidthOf(int kind, float scaleX) {
  const int base = kind == 0 ? 4 : kind == 2 ? 12 : 8;
  // The fraction is cut off: thin at scale 1.3 is 5 pixels.
  return static_cast<int>(static_cast<float>(base) * scaleX);
}
