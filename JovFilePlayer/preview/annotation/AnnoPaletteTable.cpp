/*
 * Holds the fixed table of palette buttons and looks up tool tip strings in it by resource id.
 */
#include "JovFilePlayer/preview/annotation/AnnoPaletteTable.h"

const std::array<AnnoButtonSlot, kAnnoButtonSlots>& AnnoButtonTable() {
  using G = AnnoButtonGroup;
  // The row order is part of the contract: kAnnoMaskToolSlot (5) and kAnnoFirstColourSlot (14)
  // index into it. A row too many does not compile, but a missing one leaves a zeroed slot at the
  // end.
  static constexpr std::array<AnnoButtonSlot, kAnnoButtonSlots> kTable{{
      {442, G::kTool, 0, 257},
      {444, G::kTool, 1, 443},
      {461, G::kTool, 2, 258},
      {462, G::kTool, 3, 259},
      {457, G::kTool, 4, 260},
      {471, G::kTool, 5, 281},
      {463, G::kTool, 6, 261},
      {460, G::kTool, 7, 262},
      {459, G::kTool, 8, 263},
      {458, G::kAutoErase, 0, 264},
      {443, G::kUndo, 0, 265},
      {440, G::kRedo, 0, 266},
      {441, G::kClearAll, 0, 267},
      {485, G::kHighlight, 0, 268},
      {446, G::kColour, 0, 269},
      {451, G::kColour, 1, 270},
      {449, G::kColour, 2, 271},
      {453, G::kColour, 3, 272},
      {447, G::kColour, 4, 273},
      {450, G::kColour, 5, 274},
      {448, G::kColour, 6, 275},
      {452, G::kColour, 7, 276},
      {464, G::kSemiTransparent, 0, 277},
      {454, G::kThickness, 0, 278},
      {455, G::kThickness, 1, 279},
      {456, G::kThickness, 2, 280},
  }};
  return kTable;
}

UINT AnnoTooltipStringOf(UINT resourceId) {
  for (const AnnoButtonSlot& slot : AnnoButtonTable())
    if (slot.resourceId == resourceId) return slot.stringId;
  // No row has string 0, so 0 clearly means not found.
  return 0;
}
