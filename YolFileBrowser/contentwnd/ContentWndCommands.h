#pragma once
// The command ids the content window handles beyond the clip views' own
// (CClipBaseView.h) and the frame's (FrameCommands.h).

#include "platform/win/Types.h"

// "View" menu: the clip views.
inline constexpr UINT kCmdThumbListView = 32800;
inline constexpr UINT kCmdIconView = 32801;
inline constexpr UINT kCmdReportView = 32979;
inline constexpr UINT kCmdCalendarReportView = 33054;
inline constexpr UINT kCmdCalendarMonthView = 33035;
inline constexpr UINT kCmdCalendarDateView = 33033;
// Preset menu: select every clip, then copy them.
inline constexpr UINT kCmdCopyAllClips = 32860;
// F5 and Shift+F5: the preset tree rebuilt and the check restarted.
inline constexpr UINT kCmdRefreshPresetView = 32875;
inline constexpr UINT kCmdForceRefreshPresetView = 1092;
// Preset menus and the "Tool" menu.
inline constexpr UINT kCmdAddPreset = 32885;
inline constexpr UINT kCmdDeletePreset = 32886;
inline constexpr UINT kCmdEditPreset = 32887;
inline constexpr UINT kCmdRestartPresetAnalysis = 32926;
inline constexpr UINT kCmdOpenSearchFolder = 33003;
inline constexpr UINT kCmdBrowserOptions = 32778;
inline constexpr UINT kCmdPlayerOptions = 33056;
inline constexpr UINT kCmdLaunchEditor = 33049;
