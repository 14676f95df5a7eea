#pragma once
// The private messages of the preset panel, its drop targets and the
// operation buttons, and the window messages they stand in for.

#include "platform/win/Types.h"

// Content window: the user selected a preset (wParam its IYolCatalogInfo,
// which the panel keeps alive).
inline constexpr UINT WM_CATALOG_SELECT_CHANGED = 40979;
// Sent to a folder drop target's host: non-zero while a clip drag runs.
inline constexpr UINT WM_QUERY_CLIP_DRAGGING = 40973;
// Sent to a folder drop target's host: non-zero when folders may be dropped.
inline constexpr UINT WM_QUERY_FOLDER_DROP = 40974;
// A clip drop target to its button: clips were dropped on it.
inline constexpr UINT WM_CLIPS_DROPPED_ON_BUTTON = 40985;
// Preset panel: rebuild the search-condition list.
inline constexpr UINT WM_UPDATE_CONDITION_LIST = 40987;
// Sent to a folder drop target's host: wParam points at the DropFileList of
// the drop, valid for the call only.
inline constexpr UINT WM_DROPFILES = 0x0233;

// The command of a WM_COMMAND: control id in the low word, notification
// code in the high word.
inline constexpr WPARAM MakeCommandWParam(UINT id, UINT code) {
  return static_cast<WPARAM>((id & 0xFFFFu) | ((code & 0xFFFFu) << 16));
}
inline constexpr UINT BN_CLICKED = 0;
