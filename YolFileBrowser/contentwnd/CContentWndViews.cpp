// The content window's views: the first view from the settings, switching
// between the six views, and the calendar views' hand-over of the clip in
// view by its check sum.

#include <QResizeEvent>

#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/views/calendar/CClipCalendarDateView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarMonthView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarReportView.h"

namespace {

// These numbers are what SetClipViewType stores in the settings, so changing one would make a
// stored choice open another view. Type 2 has no constant, yet ShowInitialView accepts it as the
// thumbnail list.
constexpr INT kIconViewType = 0;
constexpr INT kThumbListViewType = 1;
constexpr INT kReportViewType = 3;
constexpr INT kCalendarMonthViewType = 4;
constexpr INT kCalendarDateViewType = 5;
constexpr INT kCalendarReportViewType = 6;

// Ties a menu command to the slot of its view in views_ and to the number kept in the settings. A
// new view needs an entry in the table below to be reachable by command or by type.
struct ViewCommand {
  UINT command;
  CContentWnd::ViewSlot slot;
  INT viewType;
};

constexpr ViewCommand kViewCommands[] = {
    {kCmdThumbListView, CContentWnd::kThumbListSlot, kThumbListViewType},
    {kCmdIconView, CContentWnd::kIconSlot, kIconViewType},
    {kCmdReportView, CContentWnd::kReportSlot, kReportViewType},
    {kCmdCalendarReportView, CContentWnd::kCalendarReportSlot, kCalendarReportViewType},
    {kCmdCalendarMonthView, CContentWnd::kCalendarMonthSlot, kCalendarMonthViewType},
    {kCmdCalendarDateView, CContentWnd::kCalendarDateSlot, kCalendarDateViewType},
};

// The pointer leads into the constant table and stays valid; null means that the command is not a
// view command.
const ViewCommand* FindViewCommand(UINT command) {
  for (const ViewCommand& entry : kViewCommands)
    if (entry.command == command) return &entry;
  return nullptr;
}

}  // namespace

void CContentWnd::ShowInitialView() {
  INT type = parts_.settings->GetClipViewType();
  // A startup type of -1 means that no fixed view is chosen, and the type stored by the last
  // switch is used.
  if (const INT startup = parts_.settings->GetStartupClipViewType(); startup != -1) type = startup;
  switch (type) {
    case 1:
    // Type 2 opens the same list as type 1. ShowView then stores 1, so the 2 disappears from the
    // settings once that view has been shown.
    case 2:
      ShowView(kThumbListViewType);
      break;
    case kReportViewType:
      ShowView(kReportViewType);
      break;
    case kCalendarMonthViewType:
      SwitchToCalendarView(kCmdCalendarMonthView);
      break;
    case kCalendarDateViewType:
      SwitchToCalendarView(kCmdCalendarDateView);
      break;
    case kCalendarReportViewType:
      SwitchToCalendarView(kCmdCalendarReportView);
      break;
    default:
      ShowView(kIconViewType);
      break;
  }
  // A view that is not built yet leaves the window without a view: fall
  // back on the icon view so that the clips can be seen.
  if (!currentView_ && views_[kIconSlot]) ShowView(kIconViewType);
}

INT CContentWnd::ViewTypeOfCommand(UINT command) const {
  const ViewCommand* entry = FindViewCommand(command);
  return entry ? entry->viewType : -1;
}

// Does nothing at all if the view is not built: the threads keep running and the stored type stays
// as it was.
void CContentWnd::ShowView(INT viewType) {
  for (const ViewCommand& entry : kViewCommands) {
    if (entry.viewType != viewType || !views_[entry.slot]) continue;
    // Has to come before SwitchView, because StopViewThreads works on currentView_, which must
    // still be the view being left.
    StopViewThreads();
    parts_.settings->SetClipViewType(viewType);
    SwitchView(views_[entry.slot]);
    ResizeCurrentView();
    return;
  }
}

void CContentWnd::StopViewThreads() {
  if (!currentView_) return;
  currentView_->StopCheckThumbnailThread();
  currentView_->StopAnalysisPluginThread();
}

// Shows one view and hides all others; a null view hides every one of them. The clips are
// refreshed on each switch.
void CContentWnd::SwitchView(CClipBaseView* view) {
  for (CClipBaseView* each : views_)
    if (each) each->GetView()->setVisible(each == view);
  currentView_ = view;
  if (currentView_) currentView_->RefreshClips();
}

// The view gets its new size first, so that redrawing and layout work with the final geometry.
void CContentWnd::ResizeCurrentView() {
  if (!currentView_) return;
  currentView_->GetView()->setGeometry(rect());
  currentView_->RedrawClips();
  currentView_->UpdateLayout();
}

void CContentWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeCurrentView();
}

// The window itself takes no input; it hands the focus on to the view in front.
void CContentWnd::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (currentView_) currentView_->GetView()->setFocus();
}

void CContentWnd::SwitchToCalendarView(UINT command) {
  const ViewCommand* target = FindViewCommand(command);
  if (!target || !views_[target->slot]) return;
  // The month view stops the threads before it reads the anchor, the others after.
  if (command == kCmdCalendarMonthView) StopViewThreads();
  LONG anchor = -1;
  auto* month = dynamic_cast<CClipCalendarMonthView*>(views_[kCalendarMonthSlot]);
  auto* date = dynamic_cast<CClipCalendarDateView*>(views_[kCalendarDateSlot]);
  auto* report = dynamic_cast<CClipCalendarReportView*>(views_[kCalendarReportSlot]);
  const bool fromMonth = currentView_ && currentView_ == views_[kCalendarMonthSlot];
  const bool fromDate = currentView_ && currentView_ == views_[kCalendarDateSlot];
  const bool fromReport = currentView_ && currentView_ == views_[kCalendarReportSlot];
  if (command != kCmdCalendarReportView && fromReport && report)
    anchor = report->GetTopClipCheckSum();
  else if (command != kCmdCalendarDateView && fromDate && date)
    anchor = date->GetFocusedClipDate();
  else if (command != kCmdCalendarMonthView && fromMonth && month)
    anchor = month->GetFocusedClipDate();
  if (command != kCmdCalendarMonthView) StopViewThreads();
  parts_.settings->SetClipViewType(target->viewType);
  SwitchView(views_[target->slot]);
  ResizeCurrentView();
  if (anchor == -1) return;
  if (command == kCmdCalendarMonthView && month)
    month->ShowMonth(anchor);
  else if (command == kCmdCalendarDateView && date)
    date->ShowDate(anchor);
  else if (command == kCmdCalendarReportView)
    ShowCalendarReportView(anchor);
}

// Searches the document's list for the first clip with this check sum and scrolls to it. The
// report view translates the list index into a row, since the two need not be the same. An unknown
// check sum leaves the position unchanged.
void CContentWnd::ShowCalendarReportView(LONG anchor) {
  auto* report = dynamic_cast<CClipCalendarReportView*>(views_[kCalendarReportSlot]);
  if (!report || anchor == -1 || !report->model()) return;
  const ClipList& clips = *doc_->clips;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (!clips[i] || clips[i]->GetCheckSum() != anchor) continue;
    INT row = 0;
    if (SUCCEEDED(report->ClipIndexToRow(static_cast<INT>(i), &row))) report->scrollTo(report->model()->index(row, 0));
    return;
  }
}

LRESULT CContentWnd::OnCalendarDayOpen(WPARAM checkSum) {
  // The detour over the signed INT_PTR keeps the sign, so a -1 sent for "no clip" arrives here as
  // -1 again.
  const LONG anchor = static_cast<LONG>(static_cast<INT_PTR>(checkSum));
  // The setting picks the report view for an opened day; if it is 0 or the report view is not
  // built, the date view is used.
  if (parts_.settings->GetCalendarMonthMoveTo() != 0 && views_[kCalendarReportSlot]) {
    StopViewThreads();
    parts_.settings->SetClipViewType(kCalendarReportViewType);
    SwitchView(views_[kCalendarReportSlot]);
    ResizeCurrentView();
    ShowCalendarReportView(anchor);
    return 0;
  }
  if (!views_[kCalendarDateSlot]) return 0;
  // ShowView switches and resizes, so ShowDate can only follow it.
  ShowView(kCalendarDateViewType);
  if (anchor != -1)
    if (auto* date = dynamic_cast<CClipCalendarDateView*>(views_[kCalendarDateSlot])) date->ShowDate(anchor);
  return 0;
}

CClipBaseView* CContentWnd::ViewOfCommand(UINT command) const {
  const ViewCommand* entry = FindViewCommand(command);
  return entry ? views_[entry->slot] : nullptr;
}

void CContentWnd::SwitchToView(UINT id) {
  const ViewCommand* entry = FindViewCommand(id);
  if (!entry) return;
  // The calendar types take the longer way because only SwitchToCalendarView hands over the clip
  // in view.
  if (entry->viewType == kCalendarMonthViewType || entry->viewType == kCalendarDateViewType ||
      entry->viewType == kCalendarReportViewType)
    SwitchToCalendarView(id);
  else
    ShowView(entry->viewType);
}
