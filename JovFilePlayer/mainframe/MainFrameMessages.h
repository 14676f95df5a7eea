#pragma once
// The private messages the frame posts and the commands it runs; the
// numbers are the player's table of messages, shared by every window of
// the player (the in/out and marker list messages live with their models).

#include "JovMarkerManager.h"
#include "platform/win/Types.h"

inline constexpr UINT WM_OPEN_COMMAND_LINE = 0x9000;
inline constexpr UINT WM_PLACE_REC_OSD = 0x900C;
inline constexpr UINT WM_RECALC_LAYOUT = 0x900E;

inline constexpr UINT ID_FILE_OPEN_FILES = 22772;

// The idle timer of the frame, restarted after every open.
inline constexpr UINT_PTR kIdleTimerId = 1;
inline constexpr UINT kIdleTimerMs = 5000;
