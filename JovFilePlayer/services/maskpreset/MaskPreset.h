#pragma once
// One mask preset: a name and, for each of the four tracks, the rectangles
// laid over that track's decoded picture, in the order they were added.
// Edges are pixels of the picture, right and bottom just outside; they are
// kept as the user or the file gave them and put in order only when applied.
// The manager's list and the dialogs share the objects.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Records.h"

constexpr int kMaskPresetTrackCount = 4;

struct MASK_PREST {
  std::wstring name;
  std::array<std::vector<RECT>, kMaskPresetTrackCount> masks;

  friend bool operator==(const MASK_PREST&, const MASK_PREST&) = default;
};
using MASK_PRESET_PTR = std::shared_ptr<MASK_PREST>;
using MaskPresetList = std::vector<MASK_PRESET_PTR>;
