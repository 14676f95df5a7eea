/*
 * Hosts the player's preview window and places it from three values: the zoom exponent, the pan
 * offsets and the window size they were worked out for. Binding a player resets them; wheel and
 * resize go through SetZoom, and a drag goes through ApplyPan, both ending in PlacePreview. Mouse
 * input arrives either as Qt events or as window messages and meets in the same On... handlers.
 * The main window learns of changes in layout, zoom and position by posted messages.
 */
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"
#include "JovFilePlayer/preview/window/PreviewZoom.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kText(0xF0, 0xF0, 0xF0);

// The signed coordinates packed into a mouse message's lParam.
QPoint PointOf(LPARAM lParam) {
  const auto bits = static_cast<std::uint32_t>(lParam);
  // The casts keep the sign, as a drag can leave the window at the left or top: 0xFFF60014 is (20,
  // -10).
  return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

// The delta is the signed high word: 0xFF88 there is -120.
int WheelDeltaOf(WPARAM wParam) { return static_cast<std::int16_t>((wParam >> 16) & 0xFFFF); }

void PostToMainWindow(UINT message, WPARAM wParam) {
  platform::ui::PostMessage(platform::ui::MainWindow(), message, wParam, 0);
}

}  // namespace

CPreviewDstWnd::CPreviewDstWnd(IJovPlayerSetting* settings, QWidget* parent) : QWidget(parent), settings_(settings) {
  setObjectName(QString::number(kControlId));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
}

CPreviewDstWnd::~CPreviewDstWnd() { ReleasePlayer(); }

void CPreviewDstWnd::ReleasePlayer() {
  // The player's preview window is the player's: it must not end with ours.
  if (player_) player_->SetParentWindow(nullptr);
  player_.Reset();
}

void CPreviewDstWnd::SetPlayer(IRovaTimeLineFilePlayer* player) {
  // Holds the new player before the old one is let go. Binding the same player again skips the
  // release, so its preview is not detached in between.
  platform::ComPtr<IRovaTimeLineFilePlayer> bound(player);
  if (player_ && player_.Get() != player) ReleasePlayer();
  player_ = bound;
  // A drag begun on the former player must not pan the new one; a pan message still queued then
  // finds nothing to apply.
  dragAnchor_.reset();
  pendingMove_.reset();
  if (!player_) {
    // Without a player the window is plain black; the notice is for a player with no frames.
    hasFrames_ = true;
    update();
    return;
  }
  INT total = 0;
  // A count that cannot be read stays 0: no frames to show.
  (void)player_->GetTotalFrameCount(&total);
  hasFrames_ = total != 0;
  player_->SetParentWindow(platform::ui::HandleOf(this));
  // A player without its preview has nothing to place.
  (void)player_->SetPreviewPosition(0, 0, width(), height());
  exponent_ = kMinimumZoomExponent;
  offsets_ = QPointF(0, 0);
  // An empty size tells SetZoom that no earlier size exists, so it starts from the current one.
  last_ = QSize(0, 0);

  const INT layout = settings_ ? settings_->GetActualStartupPreviewLayoutType() : 0;
  INT tracks = 0;
  // Fails only for a null pointer.
  (void)player_->GetTrackCount(&tracks);
  // The channel depends on both the layout and the track count, so both are read before either is
  // applied to the player.
  const INT channel = StartupChannel(layout, tracks);
  player_->SetLayout(layout);
  // A channel beyond the built tracks leaves the selection as it was.
  (void)player_->SelectSingleTrack(channel);
  player_->SetMainTrack(channel);
  PostToMainWindow(kLayoutChangedMessage, static_cast<WPARAM>(layout));
  update();
}

// Zooms while holding a point still: the given one, or the centre of the former size when there is
// none, as on a resize. The exponent is clamped first, so the offsets are worked out for the
// factor really used.
void CPreviewDstWnd::SetZoom(double exponent, std::optional<QPoint> point) {
  if (last_.width() == 0 || last_.height() == 0) last_ = size();
  const QPointF kept = point ? QPointF(*point) : QPointF(last_.width() / 2.0, last_.height() / 2.0);
  const double clamped = ClampZoomExponent(exponent);
  const double after = ZoomFactor(clamped);
  // Needs the old exponent and old size beside the new ones, so exponent_ and last_ are replaced
  // only afterwards.
  offsets_ = ClampPanOffsets(ZoomedOffsets(kept, offsets_, last_, size(), ZoomFactor(exponent_), after), size(), after);
  exponent_ = clamped;
  last_ = size();
  PlacePreview();
  PostToMainWindow(kZoomChangedMessage, 0);
}

void CPreviewDstWnd::PlacePreview() {
  if (!player_) return;
  const QRect place = PreviewRectangle(offsets_, size(), ZoomFactor(exponent_), hasFrames_);
  // As at the start: a player without its preview has nothing to place.
  (void)player_->SetPreviewPosition(place.x(), place.y(), place.width(), place.height());
}

void CPreviewDstWnd::OnButtonDown(QPoint point, bool control) {
  // This widget takes no focus itself, so a click hands it to the main window, even with no player
  // bound.
  if (QWidget* main = platform::ui::WidgetOf(platform::ui::MainWindow())) main->setFocus(Qt::MouseFocusReason);
  if (!player_) return;
  // With Ctrl the press starts a pan and selects no channel.
  if (control) {
    dragAnchor_ = point;
    return;
  }
  SelectChannelAt(point);
}

void CPreviewDstWnd::SelectChannelAt(QPoint point) {
  RECT preview{};
  if (FAILED(player_->GetPreviewWindowRect(&preview))) return;
  // The preview's rectangle is compared in screen coordinates, while TrackFromPoint is given the
  // point relative to the preview's top left corner.
  const QPoint screen = mapToGlobal(point);
  if (screen.x() < preview.left || screen.x() >= preview.right || screen.y() < preview.top ||
      screen.y() >= preview.bottom)
    return;
  INT channel = -1;
  if (FAILED(player_->TrackFromPoint(screen.x() - preview.left, screen.y() - preview.top, &channel))) return;
  const INT layout = LayoutAfterChannelClick(player_->GetLayout(), channel);
  // A click on the track already selected changes neither selection nor layout and posts nothing.
  if (channel == player_->GetFirstSelectedTrack()) return;
  // A channel beyond the built tracks leaves the selection as it was.
  (void)player_->SelectSingleTrack(channel);
  player_->SetMainTrack(channel);
  player_->SetLayout(layout);
  PostToMainWindow(kLayoutChangedMessage, static_cast<WPARAM>(layout));
}

void CPreviewDstWnd::OnMouseMove(QPoint point) {
  if (!dragAnchor_) return;
  // Moves queued behind this one are folded into the newest position.
  const bool queued = pendingMove_.has_value();
  pendingMove_ = point;
  // One message is enough for a burst of moves. After a press at (100, 100), moves to (105, 100)
  // and (112, 103) before it is handled give a single pan by (12, 3).
  if (!queued) platform::ui::PostMessage(platform::ui::HandleOf(this), kApplyPanMessage, 0, 0);
}

void CPreviewDstWnd::ApplyPan() {
  if (!pendingMove_) return;
  const QPoint point = *pendingMove_;
  // Cleared before the checks below; a position left here would make OnMouseMove believe a message
  // is still queued and post no more.
  pendingMove_.reset();
  if (!dragAnchor_ || !player_) return;
  const double factor = ZoomFactor(exponent_);
  offsets_ = ClampPanOffsets(offsets_ + QPointF(point - *dragAnchor_), size(), factor);
  PlacePreview();
  PostToMainWindow(kPreviewMovedMessage, 0);
  // The anchor follows the mouse even where the clamp held the picture back, so turning round pans
  // at once.
  dragAnchor_ = point;
}

void CPreviewDstWnd::OnButtonUp() {
  // Applies the last move while the anchor still exists; the message left in the queue then does
  // nothing.
  ApplyPan();
  dragAnchor_.reset();
}

void CPreviewDstWnd::OnDoubleClick() {
  if (player_) PostToMainWindow(kToggleFullScreenMessage, 0);
}

void CPreviewDstWnd::OnWheel(QPoint point, int delta, bool control) {
  // Without Ctrl the wheel does nothing here.
  if (!control || !player_) return;
  SetZoom(ZoomExponentAfterWheel(exponent_, delta), point);
}

LRESULT CPreviewDstWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool control = (wParam & MK_CONTROL) != 0;
  switch (message) {
    case kApplyPanMessage:
      ApplyPan();
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam), control);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      break;
    case WM_LBUTTONUP:
      OnButtonUp();
      break;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick();
      break;
    case WM_MOUSEWHEEL:
      OnWheel(PointOf(lParam), WheelDeltaOf(wParam), control);
      break;
    default:
      break;
  }
  return 0;
}

void CPreviewDstWnd::mousePressEvent(QMouseEvent* event) {
  // Only the left button acts, but a press of any button is accepted and so does not pass on to
  // the parent.
  if (event->button() == Qt::LeftButton)
    OnButtonDown(event->position().toPoint(), (event->modifiers() & Qt::ControlModifier) != 0);
  event->accept();
}

void CPreviewDstWnd::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->position().toPoint()); }

void CPreviewDstWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnButtonUp();
}

void CPreviewDstWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnDoubleClick();
}

void CPreviewDstWnd::wheelEvent(QWheelEvent* event) {
  OnWheel(event->position().toPoint(), event->angleDelta().y(), (event->modifiers() & Qt::ControlModifier) != 0);
  event->accept();
}

void CPreviewDstWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Same exponent, new size: this recomputes the offsets around the centre and places the preview
  // again. With no player there is nothing to adjust, and binding one starts afresh.
  if (player_) SetZoom(exponent_, std::nullopt);
}

void CPreviewDstWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The window is marked opaque, so each paint has to cover all of it.
  painter.fillRect(rect(), Qt::black);
  if (hasFrames_) return;
  // The font is made at the first notice and kept for later paints.
  if (!noticeFont_) {
    noticeFont_ = std::make_unique<QFont>();
    CreateScaledUIFont(platform::ui::HandleOf(this), *noticeFont_, static_cast<int>(12 * scaleX_), 400);
  }
  painter.setFont(*noticeFont_);
  painter.setPen(kText);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdWString(LoadPlayerString(kNoVideoFilesString)));
}
