/*
 * Sizes the panes of both splitters and places the floating windows over the render window. A
 * resize, a drag that hides the content column and the recording information command do not lay
 * out at once: they post a recalculation to the frame, and OnRecalcLayout then reads the column
 * from the settings and sets the splitters. A relayout in turn posts a new place for the rec OSD.
 * The panes can be absent, so they are checked before use.
 */
#include "JovFilePlayer/frame/mainframe/FrameLayout.h"

#include <QMenu>

#include "JovFilePlayer/frame/fullscreen/CFullScreenWnd.h"
#include "JovFilePlayer/frame/mainframe/FrameSplitterLayout.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr int kOsdMarginX = 8;
constexpr int kOsdMarginY = 4;

ContentColumn StoredContentColumn(IJovPlayerSetting* settings) {
  // Without settings the column counts as hidden with width 0, which leaves the whole row to the
  // preview.
  if (!settings) return ContentColumn{};
  return ContentColumn{settings->GetContentWindowShow() != 0, settings->GetContentWindowWidth()};
}

void StoreContentColumn(IJovPlayerSetting* settings, const ContentColumn& column) {
  if (!settings) return;
  // A setting the document cannot take keeps its value before.
  (void)settings->SetContentWindowShow(column.show ? TRUE : FALSE);
  (void)settings->SetContentWindowWidth(column.width);
}

int Total(const QList<int>& sizes) {
  int total = 0;
  for (const int size : sizes) total += size;
  return total;
}

}  // namespace

FrameLayout::FrameLayout(QMainWindow& frame, const FramePanes& panes,
                         const platform::ComPtr<IJovPlayerSetting>& settings)
    : frame_(frame), panes_(panes), settings_(settings) {}

void FrameLayout::SetDpiScale(float x, float y) {
  dpiScaleX_ = x;
  dpiScaleY_ = y;
}

void FrameLayout::OnResize() { platform::ui::PostMessage(platform::ui::HandleOf(&frame_), WM_RECALC_LAYOUT, 0, 0); }

// A move changes no pane size, so only the floating windows, which sit at screen positions, need
// new places.
void FrameLayout::OnMove() { PostPlacements(false); }

void FrameLayout::UpdateMinimumSize() {
  frame_.setMinimumSize(
      MinimumFrameSize(dpiScaleX_, dpiScaleY_, panes_.timeline ? panes_.timeline->GetPreferredHeight() : 0));
}

void FrameLayout::OnRecalcLayout() {
  if (!panes_.timeline) return;
  // In full screen the message goes on to that window, and the splitters and the frame's minimum
  // size stay as they are.
  if (panes_.fullScreen) {
    panes_.fullScreen->OnMessage(WM_RECALC_LAYOUT, 0, 0);
  } else {
    UpdateMinimumSize();
    if (panes_.outerSplitter && panes_.outerSplitter->count() > 1) {
      const int rows = Total(panes_.outerSplitter->sizes());
      // With rows of 800 and a preferred height of 200 the split is 600 and 200; with rows of 250
      // the top keeps 100 and the timeline gets 150.
      const int top = TopRowHeight(rows, panes_.timeline->GetPreferredHeight());
      panes_.outerSplitter->setSizes({top, std::max(rows - top, 0)});
    }
    if (panes_.innerSplitter && panes_.innerSplitter->count() > 1) {
      const ContentColumn content = StoredContentColumn(settings_.Get());
      if (panes_.content) panes_.content->setVisible(content.show);
      const int columns = Total(panes_.innerSplitter->sizes());
      const int preview = PreviewColumnWidth(columns, content);
      // A row 1000 wide with a shown column of 300 splits into 700 and 300, with a hidden one into
      // 1000 and 0.
      panes_.innerSplitter->setSizes({preview, std::max(columns - preview, 0)});
    }
    if (panes_.preview) panes_.preview->update();
    panes_.timeline->update();
  }
  // Posted after either branch because the rec OSD hangs on the render window's right edge, which
  // a relayout can move.
  platform::ui::PostMessage(platform::ui::HandleOf(&frame_), WM_PLACE_REC_OSD,
                            static_cast<WPARAM>(panes_.recOsd ? panes_.recOsd->ShownValue() : 0), 0);
}

void FrameLayout::OnContentSplitterMoved() {
  if (!panes_.innerSplitter || panes_.innerSplitter->count() < 2) return;
  const QList<int> sizes = panes_.innerSplitter->sizes();
  const ContentDrag drag = AfterContentDrag(sizes.value(0), sizes.value(1));
  if (drag.previewWidth != sizes.value(0)) panes_.innerSplitter->setSizes({drag.previewWidth, drag.contentWidth});
  // Stored before the relayout is posted, since OnRecalcLayout takes the column from the settings
  // and not from the splitter.
  StoreContentColumn(settings_.Get(), drag.column);
  const HWND self = platform::ui::HandleOf(&frame_);
  if (drag.relayout) platform::ui::PostMessage(self, WM_RECALC_LAYOUT, 0, 0);
  platform::ui::PostMessage(self, WM_PLACE_REC_OSD,
                            static_cast<WPARAM>(panes_.recOsd ? panes_.recOsd->ShownValue() : 0), 0);
}

void FrameLayout::OnRecordingInformation() {
  StoreContentColumn(settings_.Get(), ToggledContentColumn(StoredContentColumn(settings_.Get())));
  platform::ui::PostMessage(platform::ui::HandleOf(&frame_), WM_RECALC_LAYOUT, 0, 0);
}

bool FrameLayout::RecordingInformationChecked() {
  // A column marked shown but with width 0 reads as unchecked and is written back as hidden, so
  // the next toggle shows it at the default width instead of hiding it.
  const bool checked = ContentColumnChecked(StoredContentColumn(settings_.Get()));
  // A setting the document cannot take keeps its value before.
  if (settings_) (void)settings_->SetContentWindowShow(checked ? TRUE : FALSE);
  return checked;
}

// Gives the global position of the render window's top left or top right corner. The preview must
// exist, which both callers check first.
QPoint FrameLayout::OsdBase(bool rightEdge) const {
  const QWidget& render = panes_.preview->RenderWindow();
  return render.mapToGlobal(rightEdge ? QPoint(render.width(), 0) : QPoint(0, 0));
}

void FrameLayout::PlaceSpeedOsd(INT show) {
  if (!panes_.preview || !panes_.speedOsd) return;
  const QPoint base = OsdBase(false);
  panes_.speedOsd->UpdateLayer(base.x() + kOsdMarginX, base.y() + kOsdMarginY, show);
  RaiseOsd(*panes_.speedOsd);
}

void FrameLayout::PlaceRecOsd(INT show) {
  if (!panes_.preview || !panes_.recOsd) return;
  const QPoint base = OsdBase(true);
  // The window's own width comes off as well, so its right edge ends 8 inside the render window:
  // with the corner at x 1000 and a width of 120 it starts at 872.
  panes_.recOsd->UpdateLayer(base.x() - kOsdMarginX - panes_.recOsd->width(), base.y() + kOsdMarginY, show);
  RaiseOsd(*panes_.recOsd);
}

void FrameLayout::RaiseOsd(QWidget& osd) {
  // Above every program only in full screen; otherwise just above the frame.
  const bool topmost = panes_.fullScreen != nullptr;
  if (osd.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost) {
    // Changing a window's flags hides it.
    const bool visible = osd.isVisible();
    osd.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) osd.show();
  }
  osd.raise();
}

void FrameLayout::PlaceAnnotation() {
  if (panes_.preview && panes_.annotation) panes_.annotation->UpdateOverlay();
}

void FrameLayout::PostPlacements(bool relayout) {
  const HWND self = platform::ui::HandleOf(&frame_);
  platform::ui::PostMessage(self, WM_PLACE_SPEED_OSD,
                            static_cast<WPARAM>(panes_.speedOsd ? panes_.speedOsd->ShownValue() : 0), 0);
  platform::ui::PostMessage(self, WM_PLACE_REC_OSD,
                            static_cast<WPARAM>(panes_.recOsd ? panes_.recOsd->ShownValue() : 0), 0);
  platform::ui::PostMessage(self, WM_PLACE_ANNOTATION, 0, 0);
  if (relayout) platform::ui::PostMessage(self, WM_RECALC_LAYOUT, 0, 0);
}
