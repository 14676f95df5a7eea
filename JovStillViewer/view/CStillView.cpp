/*
 * Shows one still, zoomed and scrolled, and turns mouse, wheel, menu and posted messages into
 * zoom, pan and clipping changes. SetFile loads the picture, often reduced, and ends in SetZoom,
 * which sets the scroll ranges, reads the file again if more pixels are needed and reports the
 * zoom to the tool window. Coordinates refer to fullSize_, whatever size still_ is held at. The
 * clipping rectangle exists twice: clipping_ in still pixels is the lasting one, while tracker_
 * holds it in client pixels, rebuilt from clipping_ on zoom, scroll and resize and written back to
 * it during a drag.
 */
#include "JovStillViewer/view/CStillView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/resources/StillViewerStrings.h"
#include "JovStillViewer/view/StillContextMenu.h"
#include "JovStillViewer/view/StillImageFile.h"
#include "JovStillViewer/view/StillZoom.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"

namespace {

// Holds the wait cursor for the length of a scope, so early returns restore it too. Qt keeps
// override cursors on a stack, so a copy would restore once too often; hence the deleted copy
// operations.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CStillView::CStillView(QWidget* parent, QWidget* frame) : QAbstractScrollArea(parent), frame_(frame) {
  setObjectName(QStringLiteral("StillView"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Without tracking, moves with no button down would not arrive and UpdateCursor could not show
  // the handle cursors.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover the whole viewport itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  UpdateScrollSizes();
}

void CStillView::Configure(INT runMode, IJovLogWriter* log, IJovPlayerSetting* settings,
                           IJovKBAccelerator* accelerator) {
  runMode_ = runMode;
  log_ = CJovLog(log);
  settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  accelerator_ = platform::ComPtr<IJovKBAccelerator>(accelerator);
}

// Returns S_OK even when the picture cannot be read: still_ then stays null, the error is logged
// and the view paints its no-still text.
HRESULT CStillView::SetFile(const std::wstring& path, INT fit, INT useClipping) {
  // The path names a patient's still; it stays out of the log.
  log_.Info(L"CStillView::SetFile(file : %d characters, fit : %d, use clipping : %d)", static_cast<int>(path.size()),
            fit, useClipping);
  useClipping_ = useClipping;
  still_ = QImage();
  fullSize_ = QSize();
  // The first paint needs the still only at the size it is shown: a large
  // JPEG fitted to the window decodes at a fraction of the cost that way.
  double exponent = 1.0;
  if (!path.empty()) {
    QString why;
    QSize size;
    if (SUCCEEDED(ProbeStillImage(path, size, why))) {
      // Has to be set before GetFitZoom, which measures against fullSize_ and answers 1.0 while it
      // is empty.
      fullSize_ = size;
      exponent = still_zoom::Clamp(fit ? GetFitZoom() : 1.0);
      const double percent = still_zoom::Percent(exponent);
      // One pixel more than shown, so that EnsureResolution, called from SetZoom below, finds
      // enough pixels and does not decode the file a second time. A still that shows at 400 x 300
      // is asked for at 401 x 301.
      const QSize shown(still_zoom::ZoomedExtent(size.width(), percent) + 1,
                        still_zoom::ZoomedExtent(size.height(), percent) + 1);
      if (FAILED(ReadStillImage(path, still_, why, shown))) fullSize_ = QSize();
    }
    if (still_.isNull()) {
      fullSize_ = QSize();
      log_.Error(L"still open error : %s", why.toStdWString().c_str());
    } else if (still_.width() >= fullSize_.width() || still_.height() >= fullSize_.height()) {
      // Decoded whole: a picture turned by its orientation tag has the decoded size.
      fullSize_ = still_.size();
      // The first exponent was worked out for the unturned size. A 4000 x 3000 file with a quarter
      // turn decodes to 3000 x 4000 and needs its fit computed again.
      exponent = still_zoom::Clamp(fit ? GetFitZoom() : 1.0);
    }
  }
  // Set before SetZoom, because EnsureResolution may read the file from path_.
  path_ = path;
  SetZoom(fit ? exponent : 1.0, std::nullopt, true);
  // A new still starts at its top-left corner, not where the last one's anchor lay.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  // Tracker and clipping_ are emptied together: a clipping_ left over from the last still would
  // come back into the tracker at the next zoom, scroll or resize.
  tracker_.Clear();
  clipping_ = {};
  viewport()->update();
  return S_OK;
}

QPoint CStillView::ScrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

double CStillView::Scale() const { return still_zoom::Percent(zoom_) / 100.0; }

// The scrollable area is never smaller than the viewport, so the ranges in UpdateScrollSizes
// cannot become negative; with no still it equals the viewport and nothing scrolls.
QSize CStillView::TotalSize() const {
  const QSize client = viewport()->size();
  if (still_.isNull()) return client;
  const double percent = still_zoom::Percent(zoom_);
  return {std::max(still_zoom::ZoomedExtent(fullSize_.width(), percent), client.width()),
          std::max(still_zoom::ZoomedExtent(fullSize_.height(), percent), client.height())};
}

// With an 800 pixel viewport and a still zoomed to 2000, the range is 0 to 1200 and the single
// step 8. Setting a range can clamp the scroll value and show or hide a bar, which changes the
// viewport size, so callers must read old values first.
void CStillView::UpdateScrollSizes() {
  const QSize client = viewport()->size();
  const QSize total = TotalSize();
  horizontalScrollBar()->setRange(0, total.width() - client.width());
  horizontalScrollBar()->setPageStep(client.width());
  horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 100));
  verticalScrollBar()->setRange(0, total.height() - client.height());
  verticalScrollBar()->setPageStep(client.height());
  verticalScrollBar()->setSingleStep(std::max(1, client.height() / 100));
}

// The one place that changes zoom_. It keeps the still's point under the anchor in place as far as
// the scroll range allows. Pass notify as false when the request came from the tool window, or the
// zoom would be echoed back to it.
void CStillView::SetZoom(double exponent, std::optional<QPoint> anchor, bool notify) {
  const QSize client = viewport()->size();
  const QPoint at = anchor.value_or(QPoint(client.width() / 2, client.height() / 2));
  zoom_ = still_zoom::Clamp(exponent);
  EnsureResolution();
  const QPoint oldScroll = ScrollPosition();
  // zoom_ already holds the new value, so TotalSize can no longer give the old extent; it is
  // recovered from the scroll ranges, which still belong to the old zoom.
  const QSize oldTotal(horizontalScrollBar()->maximum() + client.width(),
                       verticalScrollBar()->maximum() + client.height());
  UpdateScrollSizes();
  const QSize newTotal = TotalSize();
  // Measured again, since the new ranges may have shown or hidden a scroll bar.
  const QSize viewportNow = viewport()->size();
  horizontalScrollBar()->setValue(
      still_zoom::AnchoredScroll(at.x(), oldScroll.x(), oldTotal.width(), newTotal.width(), viewportNow.width()));
  verticalScrollBar()->setValue(
      still_zoom::AnchoredScroll(at.y(), oldScroll.y(), oldTotal.height(), newTotal.height(), viewportNow.height()));
  // Needed even after the two setValue calls: a scroll bar whose value does not change triggers no
  // scrollContentsBy, though the zoom has moved the rectangle.
  TrackerFromClipping();
  viewport()->update();
  if (notify && toolWindow_) {
    // The small addition keeps truncation from losing a step: 0.58 * 100 comes out just below 58
    // in floating point and would be sent as 57.
    platform::ui::PostMessage(toolWindow_, WM_STILL_ZOOM, static_cast<WPARAM>(std::trunc(zoom_ * 100.0 + 1e-9)), 0);
  }
}

// Adds back the room taken by visible scroll bars, since a fitted still needs none: a 783 x 583
// viewport with two 17 pixel bars is measured as 800 x 600. The vertical bar costs width, the
// horizontal one height. Callers clamp the result.
double CStillView::GetFitZoom() const {
  if (fullSize_.isEmpty()) return 1.0;
  QSize area = viewport()->size();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (verticalScrollBar()->isVisible()) area.rwidth() += bar;
  if (horizontalScrollBar()->isVisible()) area.rheight() += bar;
  return still_zoom::FitExponent(area, fullSize_);
}

// Maps with fullSize_ rather than still_.size(), so a reduced decode does not shift the clipping
// rectangle. ClientToStill is the opposite direction with the same inputs.
QPoint CStillView::StillToClient(QPoint still) const {
  const QSize client = viewport()->size();
  const QPoint scroll = ScrollPosition();
  return {still_zoom::StillToClient(still.x(), {fullSize_.width(), client.width(), scroll.x(), Scale()}),
          still_zoom::StillToClient(still.y(), {fullSize_.height(), client.height(), scroll.y(), Scale()})};
}

QPoint CStillView::ClientToStill(QPoint point) const {
  const QSize client = viewport()->size();
  const QPoint scroll = ScrollPosition();
  return {still_zoom::ClientToStill(point.x(), {fullSize_.width(), client.width(), scroll.x(), Scale()}),
          still_zoom::ClientToStill(point.y(), {fullSize_.height(), client.height(), scroll.y(), Scale()})};
}

// Reads clipping_ without changing it, so rounding to client pixels does not add up over repeated
// zooming and scrolling.
void CStillView::TrackerFromClipping() {
  if (clipping_.IsEmpty() || still_.isNull()) {
    tracker_.Clear();
    return;
  }
  const QPoint topLeft = StillToClient({clipping_.left, clipping_.top});
  const QPoint bottomRight = StillToClient({clipping_.right, clipping_.bottom});
  tracker_.SetEdges({topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()});
}

// Called after a drag has changed the tracker. The edges may be crossed in the middle of a resize,
// hence the normalising. The result may reach beyond the still; ClampedClippingRect, saving and
// copying cut it down.
void CStillView::ClippingFromTracker() {
  const TrackerEdges edges = tracker_.Edges().Normalized();
  const QPoint topLeft = ClientToStill({edges.left, edges.top});
  const QPoint bottomRight = ClientToStill({edges.right, edges.bottom});
  clipping_ = TrackerEdges{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()}.Normalized();
}

QRect CStillView::ClampedClippingRect() const { return still_zoom::ClampToStill(clipping_.ToRect(), fullSize_); }

// Does nothing while the pixels held cover the zoomed size on both axes. Once the full picture is
// held it stays until the next SetFile, even when zooming out again.
void CStillView::EnsureResolution() {
  if (still_.isNull() || still_.size() == fullSize_) return;
  const double percent = still_zoom::Percent(zoom_);
  if (still_zoom::ZoomedExtent(fullSize_.width(), percent) <= still_.width() &&
      still_zoom::ZoomedExtent(fullSize_.height(), percent) <= still_.height()) {
    return;
  }
  QImage full;
  QString why;
  // A picture of another size, for instance because the file was replaced, is refused: fullSize_
  // and clipping_ describe the one first loaded. The reduced still stays on show and the next
  // SetZoom that needs more pixels tries again.
  if (FAILED(ReadStillImage(path_, full, why)) || full.size() != fullSize_) {
    log_.Error(L"still open error : %s", why.toStdWString().c_str());
    return;
  }
  still_ = std::move(full);
}

// Cuts from a fresh full-size read, because still_ may be reduced while clipping_ counts full-size
// pixels. An empty selection is an error here, whereas OnEditCopy then takes the whole still.
HRESULT CStillView::SaveClippingStill(INT stillFileType, const std::wstring& path) {
  log_.Info(L"CStillView::SaveClippingStill()");
  if (still_.isNull() || path_.empty()) return E_FAIL;
  WaitCursor wait;
  QImage source;
  QString why;
  if (FAILED(ReadStillImage(path_, source, why))) {
    log_.Error(L"still open failed - %s", why.toStdWString().c_str());
    return E_FAIL;
  }
  const QRect region = still_zoom::ClampToStill(clipping_.ToRect(), source.size());
  if (region.isEmpty()) {
    log_.Error(L"still clipping is empty");
    return E_FAIL;
  }
  std::error_code error;
  const std::filesystem::path folder = platform::PathFromWide(path).parent_path();
  std::filesystem::create_directories(folder, error);
  // A failure here is just a warning; if the folder is really missing, WriteStillImage fails and
  // decides the result.
  if (error) log_.Warn(L"SHCreateDirectoryEx failed : %d", error.value());
  if (FAILED(WriteStillImage(source.copy(region), stillFileType, path, why))) {
    log_.Error(L"still encode cannot create still image : %s", why.toStdWString().c_str());
    return E_FAIL;
  }
  log_.Info(L"still save succeeded");
  return S_OK;
}

// Puts the file's URL and the picture on the clipboard together, so the receiver can take either.
// If the file cannot be read, the URL is still offered alone.
void CStillView::OnEditCopy() {
  log_.Info(L"CStillView::OnEditCopy()");
  if (still_.isNull() || path_.empty()) return;
  WaitCursor wait;
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(platform::PathFromWide(path_).string()))});
  log_.Info(L"CStillView::CreateDibData()");
  QImage source;
  QString why;
  if (SUCCEEDED(ReadStillImage(path_, source, why))) {
    const QRect clamped = still_zoom::ClampToStill(clipping_.ToRect(), source.size());
    mime->setImageData(clamped.isEmpty() ? source : source.copy(clamped));
  } else {
    log_.Error(L"still open error : %s", why.toStdWString().c_str());
  }
  // The clipboard takes ownership of the data, hence the release.
  QGuiApplication::clipboard()->setMimeData(mime.release());
}

// True means the id belongs to the view, even if there was nothing to do, so a caller can tell
// unknown ids apart. Saving is not done here: the frame gets WM_STILL_CLIPPING posted.
bool CStillView::OnCommand(UINT id) {
  switch (id) {
    case ID_EDIT_COPY:
      OnEditCopy();
      return true;
    case ID_STILL_SAVE_CLIPPING:
      log_.Info(L"CStillView::OnStillClipping()");
      if (!still_.isNull() && !path_.empty() && frame_) {
        platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_STILL_CLIPPING, 0, 0);
      }
      return true;
    case ID_STILL_FIT:
      if (!still_.isNull()) SetZoom(GetFitZoom(), std::nullopt, true);
      return true;
    case ID_STILL_ACTUAL_SIZE:
      SetZoom(1.0, std::nullopt, true);
      return true;
    default:
      return false;
  }
}

bool CStillView::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  switch (id) {
    case ID_EDIT_COPY:
    case ID_STILL_FIT:
    case ID_STILL_ACTUAL_SIZE:
      state.enabled = !still_.isNull();
      return true;
    case ID_STILL_SAVE_CLIPPING:
      // A rectangle drawn wholly in the black margin beside the still has edges but no clamped
      // area, so saving stays disabled.
      state.enabled =
          useClipping_ && !tracker_.Edges().IsEmpty() && !ClampedClippingRect().isEmpty() && !still_.isNull();
      return true;
    default:
      return false;
  }
}

LRESULT CStillView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_STILL_ZOOM) {
    // The tool window sends hundredths of the exponent: 50 becomes 0.5, which is 10 %, and 100
    // becomes 1.0, actual size.
    SetZoom(static_cast<double>(wParam) / 100.0, std::nullopt, false);
  } else if (message == WM_COMMAND) {
    OnCommand(static_cast<UINT>(wParam));
  }
  return 0;
}

void CStillView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QSize client = viewport()->size();
  painter.fillRect(QRect(QPoint(0, 0), client), Qt::black);
  if (still_.isNull()) {
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), client), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdWString(LoadStillViewerString(IDS_NO_STILL)));
    return;
  }
  const double scale = Scale();
  const QPoint scroll = ScrollPosition();
  // Works out one axis of the drawing. A still of 1000 at scale 0.5 in an 800 pixel viewport is
  // centred: destination 150, extent 500, whole source. At scale 2, scrolled by 600, it fills the
  // 800 pixels from source 300 with extent 400.
  auto axis = [scale](int still, int clientExtent, int scrolled, double& destination, double& destinationExtent,
                      double& source, double& sourceExtent) {
    const double zoomed = still * scale;
    if (zoomed < clientExtent) {
      destination = (clientExtent - zoomed) / 2.0;
      destinationExtent = zoomed;
      source = 0;
      sourceExtent = still;
    } else {
      destination = 0;
      destinationExtent = clientExtent;
      source = scrolled / scale;
      sourceExtent = clientExtent / scale;
    }
  };
  double dx = 0, dw = 0, sx = 0, sw = 0, dy = 0, dh = 0, sy = 0, sh = 0;
  axis(fullSize_.width(), client.width(), scroll.x(), dx, dw, sx, sw);
  axis(fullSize_.height(), client.height(), scroll.y(), dy, dh, sy, sh);
  // The source in the pixels held, which may be fewer than the still's own.
  const double heldX = static_cast<double>(still_.width()) / fullSize_.width();
  const double heldY = static_cast<double>(still_.height()) / fullSize_.height();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Source positions are in full-size pixels and are scaled to those held: with 401 of 4000
  // columns held, the source width 4000 becomes 401.
  painter.drawImage(QRectF(dx, dy, dw, dh), still_, QRectF(sx * heldX, sy * heldY, sw * heldX, sh * heldY));
  if (!tracker_.Edges().IsEmpty()) {
    const QRect box = tracker_.Edges().Normalized().ToRect();
    painter.fillRect(box, QColor(128, 128, 128, 192));
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // A one pixel pen draws one pixel beyond the rectangle's width and height, so the box is
    // shrunk to keep the line inside the edges.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    for (int handle = 0; handle < 8; ++handle) painter.fillRect(tracker_.HandleRect(handle), Qt::white);
  }
}

void CStillView::resizeEvent(QResizeEvent* event) {
  UpdateScrollSizes();
  // The margin that centres a small still depends on the viewport size, so the rectangle has to
  // move with it.
  TrackerFromClipping();
  QAbstractScrollArea::resizeEvent(event);
}

// The offsets are not needed, as painting and mapping read the scroll bars directly.
void CStillView::scrollContentsBy(int, int) {
  TrackerFromClipping();
  viewport()->update();
}

void CStillView::wheelEvent(QWheelEvent* event) {
  // A standard wheel notch is 120 units, and adds 0.01 to the exponent, about 4.7 % in size. Finer
  // wheels give fractions of a notch.
  const double notches = event->angleDelta().y() / 120.0;
  SetZoom(zoom_ + notches * 0.01, event->position().toPoint(), true);
  event->accept();
}

void CStillView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || still_.isNull()) return QAbstractScrollArea::mousePressEvent(event);
  const QPoint point = event->position().toPoint();
  dragPoint_ = point;
  // Without clipping the left button pans; with it, Ctrl does. The scroll position is kept for
  // mouseMoveEvent to measure from.
  if (!useClipping_ || (event->modifiers() & Qt::ControlModifier)) {
    drag_ = Drag::Pan;
    dragScroll_ = ScrollPosition();
    return;
  }
  const int hit = tracker_.HitTest(point);
  if (hit == ClippingTracker::kHitInside) {
    drag_ = Drag::Move;
  } else if (hit >= 0 && hit < 8) {
    drag_ = Drag::Resize;
    handle_ = hit;
  } else {
    drag_ = Drag::NewRect;
    tracker_.Clear();
  }
}

void CStillView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (drag_ == Drag::None) {
    UpdateCursor(point);
    return QAbstractScrollArea::mouseMoveEvent(event);
  }
  const bool keepRatio = event->modifiers() & Qt::ShiftModifier;
  switch (drag_) {
    case Drag::Pan:
      // Measured from the press, not from the last move, so running into the end of the range
      // leaves no offset. Scroll 300, pressed at 200, now at 150 gives 350.
      horizontalScrollBar()->setValue(dragScroll_.x() + dragPoint_.x() - point.x());
      verticalScrollBar()->setValue(dragScroll_.y() + dragPoint_.y() - point.y());
      return;
    case Drag::NewRect:
      tracker_.Draw(dragPoint_, point, keepRatio, fullSize_);
      break;
    case Drag::Resize:
      tracker_.Resize(handle_, point, keepRatio, fullSize_);
      break;
    case Drag::Move:
      tracker_.Move(point - dragPoint_);
      // Move takes the step since the last event, so the reference point advances with it; NewRect
      // keeps the press point as its fixed corner.
      dragPoint_ = point;
      break;
    case Drag::None:
      break;
  }
  ClippingFromTracker();
  viewport()->update();
}

void CStillView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  if (drag_ != Drag::None && drag_ != Drag::Pan) {
    // A handle dragged past the opposite edge leaves the edges crossed, and crossed edges count as
    // empty, so they are put in order here. A click outside the rectangle without a drag arrives
    // with zero edges; both corners map to the same still point and the selection is dropped.
    tracker_.SetEdges(tracker_.Edges().Normalized());
    ClippingFromTracker();
  }
  drag_ = Drag::None;
  viewport()->update();
}

void CStillView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && frame_) {
    platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_STILL_FULLSCREEN_TOGGLE, 0, 0);
  }
}

void CStillView::UpdateCursor(QPoint point) {
  // In the handle order of ClippingTracker::HandleRect: four corners clockwise from top-left, then
  // top, right, bottom, left. The two lists must stay in step.
  static const Qt::CursorShape kHandleCursors[] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                                   Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                                   Qt::SizeVerCursor,   Qt::SizeHorCursor};
  const int hit = useClipping_ ? tracker_.HitTest(point) : ClippingTracker::kHitNothing;
  if (hit >= 0 && hit < 8)
    viewport()->setCursor(kHandleCursors[hit]);
  else if (hit == ClippingTracker::kHitInside)
    viewport()->setCursor(Qt::SizeAllCursor);
  else
    viewport()->unsetCursor();
}

void CStillView::contextMenuEvent(QContextMenuEvent* event) {
  // The view sits in another top-level window than the frame, so that window is told. The position
  // travels as screen coordinates, y in the high word and x in the low 16 bits.
  if (frame_ && window() != frame_->window()) {
    // In full screen the pop-up shows its own menu.
    platform::ui::PostMessage(platform::ui::HandleOf(window()), WM_CONTEXTMENU,
                              reinterpret_cast<WPARAM>(platform::ui::HandleOf(this)),
                              static_cast<LPARAM>((event->globalPos().y() << 16) | (event->globalPos().x() & 0xFFFF)));
    return;
  }
  ShowContextMenu(event->globalPos());
}

void CStillView::ShowContextMenu(QPoint global) {
  const bool clipping = runMode_ == 0 && settings_ && settings_->GetUseStillClipping() != 0;
  // The menu deletes itself on closing, and the QPointer menu_ then turns null. popup returns at
  // once, so the menu must outlive this call. A frame that is no CommandTarget gives a null
  // target, which the builder accepts.
  menu_ = BuildStillContextMenu(this, dynamic_cast<platform::ui::CommandTarget*>(frame_.data()), {false, clipping},
                                accelerator_.Get());
  menu_->popup(global);
}
