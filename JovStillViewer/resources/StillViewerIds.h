#pragma once
// The still viewer's window ids, commands and private messages.

#include "platform/ui/Message.h"

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_CONTEXTMENU = 0x007B;

// Private messages between the frame, the view, the tool bar and the pop-up.
constexpr UINT WM_STILL_POPUP_ALT_F4 = 0x9014;
constexpr UINT WM_STILL_ZOOM = 0x9013;
constexpr UINT WM_STILL_CLIPPING = 0x9025;
constexpr UINT WM_STILL_FULLSCREEN_TOGGLE = 0x902B;

// Child windows.
constexpr UINT kStillToolWndId = 3005;
constexpr UINT kStillViewId = 3007;
constexpr UINT kZoomSliderId = 3003;

// Commands.
constexpr UINT ID_PREV_STILL = 3009;
constexpr UINT ID_NEXT_STILL = 3010;
constexpr UINT ID_STILL_FULLSCREEN = 3011;
constexpr UINT ID_CANCEL_STILL_FULLSCREEN = 3012;
constexpr UINT ID_STILL_FIT = 3013;
constexpr UINT ID_STILL_ACTUAL_SIZE = 3014;
constexpr UINT ID_STILL_SAVE_CLIPPING = 3015;
constexpr UINT ID_EDIT_COPY = 57634;

// Image strips of the tool bar's buttons.
constexpr UINT kPngPrevious = 3008;
constexpr UINT kPngNext = 3004;
constexpr UINT kPngActualSize = 3002;
constexpr UINT kPngFit = 3006;

// The resources these pictures come from.
inline constexpr wchar_t kStillViewerResources[] = L"JovStillViewer";

// Strings.
constexpr UINT IDS_NO_STILL = 3001;
constexpr UINT IDS_STILL_TITLE = 3002;
constexpr UINT IDS_FAILED_TO_LOAD = 3003;
constexpr UINT IDS_ERROR = 3004;
constexpr UINT IDS_BAD_OPTION = 3005;
