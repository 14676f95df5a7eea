#pragma once
// The private messages that travel between the finder's windows, the
// content window and the main window.

#include "platform/win/Types.h"

// Content window: rebuild the clip list and pass it through every item.
inline constexpr UINT WM_CLIP_LIST_REFRESH = 40960;
// Frame view: every item takes its controls over, then the list is rebuilt.
inline constexpr UINT kFinderSearchMessage = 40961;
// Frame view: every item clears its condition, then the list is rebuilt.
inline constexpr UINT kFinderClearMessage = 40962;
// Content window: save the items' conditions as a new smart preset.
inline constexpr UINT WM_FINDER_CONDITION_REGISTER = 40963;
// Base view: lay the items out again after a header was toggled.
inline constexpr UINT kFinderLayoutMessage = 40980;
// Header, then its item view: label names or colours changed.
inline constexpr UINT kFinderLabelsChangedMessage = 40981;
// Main window: empty the list bar's keyword box.
inline constexpr UINT kClearKeywordMessage = 40991;

// The label item's context menu.
inline constexpr UINT kFinderMarkAllLabelsCommand = 32915;
inline constexpr UINT kFinderUnmarkAllLabelsCommand = 32916;
