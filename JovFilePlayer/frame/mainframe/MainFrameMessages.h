#pragma once
// What the frame alone names besides the table of messages it shares with
// the windows: the close request, its own command and its idle timer.

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovMarkerManager.h"
#include "platform/win/Types.h"

// The window message that asks a window to close, as a user would.
inline constexpr UINT WM_CLOSE = 0x0010;

inline constexpr UINT ID_FILE_OPEN_FILES = 22772;

// The idle timer of the frame, restarted after every open.
inline constexpr UINT_PTR kIdleTimerId = 1;
inline constexpr UINT kIdleTimerMs = 5000;
