#pragma once
// The private messages of the content window that no other header names:
// the operation buttons' requests, the player's end, the logout request, and
// the filter request the window sends the main frame.

#include "platform/win/Types.h"

// Operation panel: convert the selected clips.
inline constexpr UINT WM_CLIP_CONVERT = 40976;
// Operation panel: delete the selected clips.
inline constexpr UINT WM_CLIP_DELETE = 40984;
// Operation panel: hand the selected clips to the DVD-video exporter.
inline constexpr UINT WM_CLIP_DVD_VIDEO = 40995;
// Any sender: the content window asks the main frame to close by logout.
inline constexpr UINT WM_LOGOUT_REQUEST = 40999;
// Player launcher: the player started from the content window has ended.
inline constexpr UINT WM_PLAYER_CLOSED = 41001;
// Main frame: have the list bar filter with its text; wParam the hand-back
// event (platform::Event*) or 0.
inline constexpr UINT WM_APPLY_KEYWORD_FILTER = 40990;
