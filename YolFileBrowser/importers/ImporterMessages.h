#pragma once
// The messages the importer notification manager posts to the content window.

#include "platform/ui/Message.h"

// wParam 0, lParam the hand-back event (platform::Event*): the window takes
// the importers' committed clips, then sets the event. The event belongs to
// the notification manager, which the window owns, so it outlives every
// message the window can still receive. wParam 1, lParam 0: all importers
// have finished; WM_CHECK_CLIP_DONE follows.
inline constexpr UINT WM_CHECK_IMPORTER_CLIP_INFO_UPDATE = 40996;
// wParam 0, lParam 0: all importers have finished.
inline constexpr UINT WM_CHECK_CLIP_DONE = 40965;
// wParam the IYolClipInfo of a clip whose state changed. The window takes
// the clip with CImporterNotifyManager::TakeStatusClip, which hands over the
// reference kept for it.
inline constexpr UINT WM_CHECK_CLIP_STATUS_UPDATE = 40968;
