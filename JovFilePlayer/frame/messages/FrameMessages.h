#pragma once
// The messages the main frame answers or hands on to the timeline and
// content windows: one table of the player's numbers, which the windows that
// post them and the frame that reads them both name from here. They reach
// the frame by its window handle alone and are posted, never sent (the
// in/out and marker list messages live with their models, those among the
// timeline's seek bar, header, workers and volume pop-up beside the code
// that posts or answers them).

#include "platform/win/Types.h"

inline constexpr UINT WM_OPEN_COMMAND_LINE = 0x9000;
inline constexpr UINT WM_INOUT_THUMBNAIL_DONE = 0x9004;
inline constexpr UINT WM_TOGGLE_FULL_SCREEN = 0x900A;
inline constexpr UINT WM_PLACE_SPEED_OSD = 0x900B;
inline constexpr UINT WM_PLACE_REC_OSD = 0x900C;
inline constexpr UINT WM_PLACE_ANNOTATION = 0x900D;
inline constexpr UINT WM_RECALC_LAYOUT = 0x900E;
inline constexpr UINT WM_SETTINGS_CHANGED = 0x900F;
inline constexpr UINT WM_JUMP_TO_FRAME = 0x9010;
inline constexpr UINT WM_JUMP_TO_SECTION = 0x9011;
inline constexpr UINT WM_CONTENT_SPLITTER_MOVED = 0x9012;
inline constexpr UINT WM_POPUP_ALT_F4_PUSHED = 0x9014;
inline constexpr UINT WM_PLAYER_PAUSED = 0x9015;
inline constexpr UINT WM_PREVIEW_TRACK_SELECTED = 0x9016;
inline constexpr UINT WM_TIMELINE_TRACK_SELECTED = 0x9017;
inline constexpr UINT WM_PREVIEW_MOVED = 0x9018;
inline constexpr UINT WM_TOGGLE_ANNOTATION = 0x901A;
inline constexpr UINT WM_USER_ACTIVITY = 0x9024;
inline constexpr UINT WM_PLAYER_SEEK_DONE = 0x9029;
inline constexpr UINT WM_PLAYER_NOTIFIED = 0x902A;
inline constexpr UINT WM_SET_IMAGE_OVERLAY = 0x902C;
inline constexpr UINT WM_PLAYER_REACHED_END = 0x902D;
// Between the content window and its in/out and still tabs: a tab chose a
// preset (wParam the tab's window, lParam the preset); the content window
// passes it on to the other tab.
inline constexpr UINT WM_TRACK_PRESET_CHANGED = 0x902E;
// lParam: the frame whose picture could not be read.
inline constexpr UINT WM_PLAYER_READ_FAILED = 0x902F;
