#pragma once
// The messages the main frame answers, which the content window, the views
// and the frame's own parts post or send it; they reach the frame by its
// window handle alone.

#include "platform/win/Types.h"

inline constexpr UINT WM_SORT_MODE_SELECT = 0xA00B;
inline constexpr UINT WM_REMOVABLE_DRIVE_CHECK = 0xA012;
inline constexpr UINT WM_UPDATE_PRESET_TREE = 0xA016;
inline constexpr UINT WM_NO_PRESET_FOUND = 0xA017;
inline constexpr UINT WM_CLEAR_KEYWORD_FILTER = 0xA01F;
inline constexpr UINT WM_INIT_SECOND_STAGE = 0xA021;
inline constexpr UINT WM_USER_ACTIVITY = 0xA022;
inline constexpr UINT WM_LOGOUT_CLOSE = 0xA027;
inline constexpr UINT WM_RESET_TYPE_FILTER = 0xA02A;
inline constexpr UINT WM_FOCUS_CONTENT = 0xB451;
// Sent with a std::string* that receives the clip information page's body
// for the selected clips.
inline constexpr UINT WM_GET_CLIP_INFO_PAGE = 0xB452;
