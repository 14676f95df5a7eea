// The operation panel's link to the content window.
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/panels/CTargetPanel.h"

// A null content clears the link. The selection callback holds the window as a raw pointer, so the
// panel must be unlinked before that window goes away.
void CTargetPanel::SetContentWnd(CContentWnd* content) {
  if (!content) {
    content_ = {};
    return;
  }
  content->SetTargetPanel(this);
  content_.window = platform::ui::HandleOf(content);
  content_.selection = [content] {
    // Only the clip flags are filled in here; hasContentWnd and livePlayerFound keep their false
    // defaults.
    TargetButtonState state;
    const std::shared_ptr<CClipDoc> doc = content->GetClipDoc();
    if (!doc) return state;
    platform::ComPtr<IYolClipInfo> focused;
    state.hasFocusedClip = SUCCEEDED(doc->GetFocusedClip(&focused));
    const CClipDoc::Permissions allowed = doc->GetSelectionPermissions();
    state.mayCopy = allowed.copyAndConvert;
    state.mayDelete = allowed.remove;
    return state;
  };
}
