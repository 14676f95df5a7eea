/*
 * Decides visibility and enabled state in two separate steps: the hidden set is worked out from
 * the settings first and then handed to the enabled check, along with the current clip state.
 */
#include "YolFileBrowser/panels/CTargetPanelRules.h"

std::set<UINT> HiddenTargetButtons(CBrowserSetting& settings, bool livePlayerFound) {
  std::set<UINT> hidden{kTargetButtonConvert, kTargetButtonDvdVideo};
  if (!settings.GetCutToolButtonEnable()) hidden.insert(kTargetButtonPlayer);
  if (!settings.GetCopyButtonEnable()) hidden.insert(kTargetButtonCopy);
  if (!settings.GetDeleteButtonEnable()) hidden.insert(kTargetButtonDelete);
  if (!livePlayerFound || !settings.GetLiveButtonEnable()) hidden.insert(kTargetButtonLive);
  return hidden;
}

// Only DVD-Video consults the hidden set here. As HiddenTargetButtons puts it in that set
// unconditionally, the button stays disabled with such a set.
bool IsTargetButtonEnabled(UINT id, const TargetButtonState& state, const std::set<UINT>& hidden) {
  switch (id) {
    case kTargetButtonPlayer:
      return state.hasContentWnd && state.hasFocusedClip;
    case kTargetButtonCopy:
    case kTargetButtonConvert:
      return state.hasContentWnd && state.mayCopy;
    case kTargetButtonDelete:
      return state.hasContentWnd && state.mayDelete;
    case kTargetButtonDvdVideo:
      return state.hasContentWnd && !hidden.contains(kTargetButtonDvdVideo) && state.mayCopy;
    case kTargetButtonLive:
      return state.livePlayerFound;
    default:
      // An id not listed above is enabled in any state.
      return true;
  }
}
