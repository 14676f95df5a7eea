#pragma once
// Which operation buttons of the clip operation panel exist and when they
// may be pressed. Plain rules, no widgets.

#include <set>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/win/Types.h"

inline constexpr UINT kTargetButtonPlayer = 1107;
inline constexpr UINT kTargetButtonCopy = 1037;
inline constexpr UINT kTargetButtonConvert = 1038;
inline constexpr UINT kTargetButtonDelete = 1049;
inline constexpr UINT kTargetButtonDvdVideo = 1215;
inline constexpr UINT kTargetButtonLive = 1217;

// The operation buttons that must not be shown. Convert and DVD-Video are
// never shown; the live button needs the live player on the machine.
std::set<UINT> HiddenTargetButtons(CBrowserSetting& settings, bool livePlayerFound);

// What the buttons' enabled state depends on.
struct TargetButtonState {
  bool hasContentWnd = false;
  bool hasFocusedClip = false;
  // The selection's copy and delete permissions.
  bool mayCopy = false;
  bool mayDelete = false;
  bool livePlayerFound = false;
};

bool IsTargetButtonEnabled(UINT id, const TargetButtonState& state, const std::set<UINT>& hidden);
