#pragma once
// Messages a clip view's background threads post to the view's window.

#include "platform/win/Types.h"

// wParam: the clip's index. Its thumbnail or analysis state changed.
inline constexpr UINT WM_CLIP_ITEM_UPDATED = 0xA007;
