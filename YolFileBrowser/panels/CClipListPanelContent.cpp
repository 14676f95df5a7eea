// The list bar's link to the content window.
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/panels/CClipListPanel.h"

// Null only empties the bar's own callbacks. The callbacks hold a bare pointer, so the content
// window must outlive them or be unlinked first.
void CClipListPanel::SetContentWnd(CContentWnd* content) {
  if (!content) {
    content_ = {};
    return;
  }
  content->SetClipListPanel(this);
  content_.window = platform::ui::HandleOf(content);
  // Asks for the current view at every call, so switching views needs no new link.
  content_.currentView = [content]() -> HWND {
    CClipBaseView* view = content->CurrentView();
    return view ? view->GetWnd() : nullptr;
  };
  content_.calendarViewCurrent = [content] {
    CClipBaseView* view = content->CurrentView();
    if (!view) return false;
    // The current view counts as a calendar when it is the very object held in one of these slots.
    for (CContentWnd::ViewSlot slot :
         {CContentWnd::kCalendarMonthSlot, CContentWnd::kCalendarDateSlot, CContentWnd::kCalendarReportSlot}) {
      if (content->View(slot) == view) return true;
    }
    return false;
  };
  content_.filter = [content](const std::wstring& text, platform::Event* handBack) {
    return content->FilteringFreeWord(text, handBack);
  };
}
