#pragma once
// The private messages the frame posts and the commands it runs; the
// numbers are the player's table of messages, shared by every window of
// the player (the in/out and marker list messages live with their models).

#include "JovMarkerManager.h"
#include "platform/win/Types.h"

inline constexpr UINT WM_OPEN_COMMAND_LINE = 0x9000;
inline constexpr UINT WM_TOGGLE_FULL_SCREEN = 0x900A;
inline constexpr UINT WM_PLACE_SPEED_OSD = 0x900B;
inline constexpr UINT WM_PLACE_REC_OSD = 0x900C;
inline constexpr UINT WM_PLACE_ANNOTATION = 0x900D;
inline constexpr UINT WM_RECALC_LAYOUT = 0x900E;
inline constexpr UINT WM_CONTENT_SPLITTER_MOVED = 0x9012;
inline constexpr UINT WM_POPUP_ALT_F4_PUSHED = 0x9014;
inline constexpr UINT WM_SET_IMAGE_OVERLAY = 0x902C;
inline constexpr UINT WM_PLAYER_REACHED_END = 0x902D;

inline constexpr UINT ID_FILE_OPEN_FILES = 22772;

// The idle timer of the frame, restarted after every open.
inline constexpr UINT_PTR kIdleTimerId = 1;
inline constexpr UINT kIdleTimerMs = 5000;
