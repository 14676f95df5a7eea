// The frame's size and move, the panes of its two splitters, the content
// column's show and hide, and the places of the floating windows over the
// render window.
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>

#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/frame/fullscreen/CFullScreenWnd.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/FrameSplitterLayout.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/osd/CRecOsdWnd.h"
#include "JovFilePlayer/preview/osd/CSpeedOsdWnd.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr int kOsdMarginX = 8;
constexpr int kOsdMarginY = 4;

// Without settings the column falls back to the defaults of ContentColumn.
ContentColumn StoredContentColumn(IJovPlayerSetting* settings) {
  if (!settings) return ContentColumn{};
  return ContentColumn{settings->GetContentWindowShow() != 0, settings->GetContentWindowWidth()};
}

void StoreContentColumn(IJovPlayerSetting* settings, const ContentColumn& column) {
  if (!settings) return;
  settings->SetContentWindowShow(column.show ? TRUE : FALSE);
  settings->SetContentWindowWidth(column.width);
}

// Sums the pane sizes, which leaves out the splitter handles; this is the space that setSizes can
// share out.
int Total(const QList<int>& sizes) {
  int total = 0;
  for (const int size : sizes) total += size;
  return total;
}

}  // namespace

// The layout is posted and not done here, so it runs from OnRecalcLayout after the resize event
// has been handled.
void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_RECALC_LAYOUT, 0, 0);
}

// The floating windows are placed in screen coordinates and do not follow the frame by themselves.
// A move changes no pane size, so no relayout is asked for.
void CMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  PostPlacements(false);
}

void CMainFrame::UpdateMinimumSize() {
  setMinimumSize(MinimumFrameSize(dpiScaleX_, dpiScaleY_, timelineWnd_ ? timelineWnd_->GetPreferredHeight() : 0));
}

// Lays out from the stored settings and the timeline's preferred height, not from earlier pane
// sizes, so a caller that changes the content column must store it before posting
// WM_RECALC_LAYOUT.
void CMainFrame::OnRecalcLayout() {
  if (!timelineWnd_) return;
  // In full screen the timeline is not in the outer splitter, so the full-screen window arranges
  // its own children and the splitters are left alone.
  if (fullScreenWnd_) {
    fullScreenWnd_->OnMessage(WM_RECALC_LAYOUT, 0, 0);
  } else {
    UpdateMinimumSize();
    if (outerSplitter_ && outerSplitter_->count() > 1) {
      const int rows = Total(outerSplitter_->sizes());
      const int top = TopRowHeight(rows, timelineWnd_->GetPreferredHeight());
      // The second pane gets what the first leaves: of 900 rows with a top of 700, the timeline
      // gets 200. The lower bound keeps it at 0 when the top row's height exceeds the total.
      outerSplitter_->setSizes({top, std::max(rows - top, 0)});
    }
    if (innerSplitter_ && innerSplitter_->count() > 1) {
      const ContentColumn content = StoredContentColumn(settings_.Get());
      // Visibility is settled before the sizes are read, because QSplitter reports a hidden pane
      // as 0 wide.
      if (contentWnd_) contentWnd_->setVisible(content.show);
      const int columns = Total(innerSplitter_->sizes());
      const int preview = PreviewColumnWidth(columns, content);
      innerSplitter_->setSizes({preview, std::max(columns - preview, 0)});
    }
    if (previewWnd_) previewWnd_->update();
    timelineWnd_->update();
  }
  // Runs after both branches, as either can move the render window's right edge. The value now
  // shown goes along in wParam, so the placement does not change what the window displays.
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_PLACE_REC_OSD,
                            static_cast<WPARAM>(recOsd_ ? recOsd_->ShownValue() : 0), 0);
}

void CMainFrame::OnContentSplitterMoved() {
  if (!innerSplitter_ || innerSplitter_->count() < 2) return;
  const QList<int> sizes = innerSplitter_->sizes();
  const ContentDrag drag = AfterContentDrag(sizes.value(0), sizes.value(1));
  // The sizes are written back only when AfterContentDrag changed the preview's width; otherwise
  // the user's drag stands as it is.
  if (drag.previewWidth != sizes.value(0)) innerSplitter_->setSizes({drag.previewWidth, drag.contentWidth});
  // Stored before the relayout is posted, since OnRecalcLayout reads the column back from the
  // settings and would otherwise restore the old one.
  StoreContentColumn(settings_.Get(), drag.column);
  const HWND self = platform::ui::HandleOf(this);
  if (drag.relayout) platform::ui::PostMessage(self, WM_RECALC_LAYOUT, 0, 0);
  platform::ui::PostMessage(self, WM_PLACE_REC_OSD, static_cast<WPARAM>(recOsd_ ? recOsd_->ShownValue() : 0), 0);
}

void CMainFrame::OnRecordingInformation() {
  StoreContentColumn(settings_.Get(), ToggledContentColumn(StoredContentColumn(settings_.Get())));
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_RECALC_LAYOUT, 0, 0);
}

// Not a pure query: the answer is written back as the show flag, so asking for the check mark can
// change what the next layout shows.
bool CMainFrame::RecordingInformationChecked() {
  const bool checked = ContentColumnChecked(StoredContentColumn(settings_.Get()));
  if (settings_) settings_->SetContentWindowShow(checked ? TRUE : FALSE);
  return checked;
}

// Needs a preview window; both callers test for it first. The right edge is the x just past the
// last pixel column of the render window.
QPoint CMainFrame::OsdBase(bool rightEdge) const {
  const QWidget& render = previewWnd_->RenderWindow();
  return render.mapToGlobal(rightEdge ? QPoint(render.width(), 0) : QPoint(0, 0));
}

void CMainFrame::PlaceSpeedOsd(INT show) {
  if (!previewWnd_ || !speedOsd_) return;
  const QPoint base = OsdBase(false);
  speedOsd_->UpdateLayer(base.x() + kOsdMarginX, base.y() + kOsdMarginY, show);
  RaiseOsd(*speedOsd_);
}

void CMainFrame::PlaceRecOsd(INT show) {
  if (!previewWnd_ || !recOsd_) return;
  const QPoint base = OsdBase(true);
  // The window's own width is taken off so that it ends inside the picture: with the right edge at
  // 900 and a width of 60, x is 900 - 8 - 60 = 832.
  recOsd_->UpdateLayer(base.x() - kOsdMarginX - recOsd_->width(), base.y() + kOsdMarginY, show);
  RaiseOsd(*recOsd_);
}

void CMainFrame::RaiseOsd(QWidget& osd) {
  // Above every program only in full screen; otherwise just above the frame.
  const bool topmost = fullScreenWnd_ != nullptr;
  // The flag is touched only when it has to change, so ordinary placements do not make the window
  // flicker.
  if (osd.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost) {
    // Changing a window's flags hides it.
    const bool visible = osd.isVisible();
    osd.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Shown again only if it was visible before, so a hidden display does not appear by entering
    // or leaving full screen.
    if (visible) osd.show();
  }
  osd.raise();
}

void CMainFrame::PlaceAnnotation() {
  if (previewWnd_ && annotationWnd_) annotationWnd_->UpdateOverlay();
}

// Each display's present value travels in wParam and returns to its Place method as the value to
// show; a missing window sends 0. With relayout set, OnRecalcLayout posts the recording display's
// placement once more, after the panes have their new sizes.
void CMainFrame::PostPlacements(bool relayout) {
  const HWND self = platform::ui::HandleOf(this);
  platform::ui::PostMessage(self, WM_PLACE_SPEED_OSD, static_cast<WPARAM>(speedOsd_ ? speedOsd_->ShownValue() : 0), 0);
  platform::ui::PostMessage(self, WM_PLACE_REC_OSD, static_cast<WPARAM>(recOsd_ ? recOsd_->ShownValue() : 0), 0);
  platform::ui::PostMessage(self, WM_PLACE_ANNOTATION, 0, 0);
  if (relayout) platform::ui::PostMessage(self, WM_RECALC_LAYOUT, 0, 0);
}
