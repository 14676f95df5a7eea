#pragma once
// The 26 button slots of the annotation palettes, in their order: what each
// button does, its picture and its tool tip.

#include <array>

#include "platform/win/Types.h"

enum class AnnoButtonGroup {
  kTool,
  kAutoErase,
  kUndo,
  kRedo,
  kClearAll,
  kHighlight,
  kColour,
  kSemiTransparent,
  kThickness,
};

struct AnnoButtonSlot {
  UINT resourceId;  // the PNG resource, and the tool tip's id
  AnnoButtonGroup group;
  int value;      // tool, colour index or thickness kind; 0 for the others
  UINT stringId;  // the tool tip text
};

inline constexpr int kAnnoButtonSlots = 26;
inline constexpr int kAnnoMaskToolSlot = 5;
inline constexpr int kAnnoFirstColourSlot = 14;  // the full palette's second column starts here
inline constexpr UINT kAnnoSelectionImage = 445;

const std::array<AnnoButtonSlot, kAnnoButtonSlots>& AnnoButtonTable();

// The tool tip string of a button's resource id; 0 for an id of no button.
UINT AnnoTooltipStringOf(UINT resourceId);

// Private messages to the overlay, wParam = lParam = 0.
inline constexpr UINT WM_ANNO_UNDO = 0x901B;
inline constexpr UINT WM_ANNO_REDO = 0x901C;
inline constexpr UINT WM_ANNO_CLEAR_ALL = 0x901D;
inline constexpr UINT WM_ANNO_COLOUR = 0x901E;
inline constexpr UINT WM_ANNO_SEMI_TRANSPARENT = 0x901F;
inline constexpr UINT WM_ANNO_THICKNESS = 0x9020;
inline constexpr UINT WM_ANNO_HIGHLIGHT = 0x9021;
