/*
 * Matches returned rectangles to stored ones by their shown value, the first unused match winning.
 */
#include "JovFilePlayer/dialogs/mask/UnchangedMasks.h"

#include <algorithm>

std::vector<RECT> KeepUnchangedMasks(const std::vector<RECT>& stored, const std::vector<std::optional<RECT>>& shown,
                                     std::vector<RECT> returned) {
  const std::size_t known = std::min(stored.size(), shown.size());
  std::vector<bool> used(known, false);
  for (RECT& rect : returned) {
    for (std::size_t i = 0; i < known; ++i) {
      if (used[i] || shown[i] != rect) continue;
      // Each index serves once, so two equal shown rectangles restore two different stored ones.
      used[i] = true;
      rect = stored[i];
      break;
    }
  }
  return returned;
}
