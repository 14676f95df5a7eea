#pragma once
// The display record of the product identity: what the splash screen and the
// About box show. The texts belong to the product identity; callers neither
// free nor change them.

#include "platform/win/Types.h"

struct PRODUCT_DISPLAY_INFO {
  const wchar_t* ProductName;
  const wchar_t* SplashBitmapFileName;
  // The picture for 200 % display scaling.
  const wchar_t* SplashBitmapFileName200;
  // 1: the splash texts go below the picture; any other value: over its bottom.
  INT TextLayout;
};
