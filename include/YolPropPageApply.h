#pragma once
// How a page that a plug-in adds to the browser's options sheet hears of
// OK: the sheet sends each plug-in page that was shown a QEvent of this
// type (a user event number), once, before the sheet closes. A page that
// was never shown gets none and should write nothing.

inline constexpr int YOL_PROP_PAGE_APPLY_EVENT = 1000 + 913;
