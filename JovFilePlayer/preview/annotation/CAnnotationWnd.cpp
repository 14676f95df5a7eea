/*
 * Ties the mouse, the palette and the player to the drawing model and its two layers. A press, the
 * polled moves and the release become one stroke in the model, and each change posts
 * WM_ANNO_RENDER, which sets render_ and wakes RenderLoop to draw the visible layers and queue
 * their repaint. lock_ guards the player and the capture state that the UI thread shares with the
 * mouse worker. Create has to succeed before UpdateOverlay can show anything, and Shutdown joins
 * the workers before it frees what they use.
 */
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "JovFilePlayer/preview/annotation/AnnoCompositing.h"
#include "JovFilePlayer/preview/annotation/CAnnoFullToolWnd.h"
#include "JovFilePlayer/preview/annotation/CAnnoMaskToolWnd.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

constexpr UINT kWmContextMenu = 0x007B;
constexpr DWORD kMousePollMs = 10;
constexpr DWORD kRenderPeriodMs = 100;

// Both coordinates travel in one atomic value, so the mouse worker cannot pair the x of one move
// with the y of another. The cast of y to unsigned keeps a negative y out of the high half: (10,
// -1) packs as 0x0000000AFFFFFFFF and unpacks to (10, -1).
long long PackPoint(QPoint point) {
  return (static_cast<long long>(point.x()) << 32) | static_cast<unsigned int>(point.y());
}
QPoint UnpackPoint(long long packed) {
  return {static_cast<int>(packed >> 32), static_cast<int>(static_cast<unsigned int>(packed & 0xFFFFFFFF))};
}
// x goes into the low word and y into the high one, so (300, 200) gives 0x00C8012C. The masks cut
// negative screen coordinates to 16 bits, -1 becoming 0xFFFF.
LPARAM PointParam(QPoint point) {
  return static_cast<LPARAM>((static_cast<unsigned>(point.y() & 0xFFFF) << 16) | (point.x() & 0xFFFF));
}
RECT DrawRectOf(const QRect& preview) { return RECT{0, 0, preview.width(), preview.height()}; }
POINT InPreview(QPoint screen, const QRect& preview) {
  return POINT{screen.x() - preview.left(), screen.y() - preview.top()};
}

}  // namespace

CAnnotationWnd::CAnnotationWnd(IJovPlayerSetting* settings, HWND host, int paletteKind, QWidget* owner)
    : QWidget(platform::ui::WidgetOf(host) ? platform::ui::WidgetOf(host) : owner),
      settings_(settings),
      host_(host),
      paletteKind_(paletteKind) {
  // A child of the preview, drawing nothing of its own: the picture shows
  // through it and the layers above it on every desktop, with or without a
  // compositing manager, while the mouse still hits it.
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt sends moves only while a button is down, and neither cursor_ nor the
  // forward window would follow a free mouse.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

// The workers use the members directly, and destroying a std::thread that is still joinable ends
// the program, so both are joined before any member goes.
CAnnotationWnd::~CAnnotationWnd() { StopWorkers(); }

HRESULT CAnnotationWnd::Create() {
  // The handle is taken first because the palette is given it as its owner, and PostSelf sends to
  // it from the workers.
  self_ = platform::ui::HandleOf(this);
  HRESULT hr = Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (paletteKind_ == kFullPalette)
    palette_ = std::make_shared<CAnnoFullToolWnd>(settings_.Get(), self_);
  else
    palette_ = std::make_shared<CAnnoMaskToolWnd>(settings_.Get(), self_);
  palette_->Create();
  model_ = std::make_shared<CAnnoManager>(palette_);
  for (int kind : {CAnnotationLayer::kVeilLayer, CAnnotationLayer::kStrokesLayer}) {
    layers_[kind] = std::make_unique<CAnnotationLayer>(d3d_.Get(), kind, model_, this);
    hr = layers_[kind]->Create();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void CAnnotationWnd::SetPlayer(IRovaTimeLineFilePlayer* player) {
  CAutoLock lock(&lock_);
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
}

// Callers hold lock_, as player_ may be exchanged. The RECT ends one past its last pixel while a
// QRect built from two points includes both, so left 100 and right 740 become 100 to 739, a width
// of 640.
QRect CAnnotationWnd::PreviewRect() {
  RECT rect{};
  if (!player_ || FAILED(player_->GetPreviewWindowRect(&rect))) return {};
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// The order is back to front, the same as in UpdateZOrder. The list is empty before Create and
// after Shutdown, so nothing is rendered then.
std::vector<CAnnotationLayer*> CAnnotationWnd::VisibleLayers() const {
  std::vector<CAnnotationLayer*> visible;
  if (!layers_[CAnnotationLayer::kStrokesLayer]) return visible;
  if (palette_ && palette_->IsHighlight()) visible.push_back(layers_[CAnnotationLayer::kVeilLayer].get());
  visible.push_back(layers_[CAnnotationLayer::kStrokesLayer].get());
  return visible;
}

int CAnnotationWnd::UpdateOverlay() {
  QRect preview;
  {
    // The lock covers only the look at the player and is given back before any widget is moved or
    // a worker joined. StopWorkers would otherwise wait for a mouse worker that itself waits for
    // this lock.
    CAutoLock lock(&lock_);
    if (!player_) return 1;
    preview = PreviewRect();
  }
  if (shown_ && layers_[0]) {
    QWidget* host = platform::ui::WidgetOf(host_);
    QRect rect = preview;
    // The overlay covers only the part of the preview inside the host. The layers get the uncut
    // preview as well, because stroke positions count from its corner and not from the visible
    // part's.
    if (host) rect &= QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
    setGeometry(QRect(parentWidget() ? parentWidget()->mapFromGlobal(rect.topLeft()) : rect.topLeft(), rect.size()));
    show();
    raise();
    for (const auto& layer : layers_) (void)layer->SetLayerGeometry(rect, preview);
    UpdateZOrder();
    if (!WorkersRunning()) StartWorkers();
    if (host) palette_->ShowAt(host->mapToGlobal(QPoint(0, 0)).x(), host->mapToGlobal(QPoint(0, 0)).y());
    palette_->show();
  } else {
    hide();
    StopWorkers();
    UpdateZOrder();
    if (palette_) palette_->hide();
  }
  return 0;
}

void CAnnotationWnd::UpdateZOrder() {
  CAnnotationLayer* veil = layers_[CAnnotationLayer::kVeilLayer].get();
  CAnnotationLayer* strokes = layers_[CAnnotationLayer::kStrokesLayer].get();
  if (!veil || !strokes) return;
  if (!shown_) {
    veil->hide();
    strokes->hide();
    return;
  }
  // Each raise puts a widget above the ones before it, so the order of calls leaves the veil
  // lowest, then the strokes, then the palette.
  veil->setVisible(palette_->IsHighlight() != 0);
  veil->raise();
  strokes->show();
  strokes->raise();
  palette_->raise();
}

void CAnnotationWnd::StartWorkers() {
  // The event must exist before the threads start, as both loops read it at once. Manual reset
  // keeps it set, so one Set ends both; an automatic event would let only one of them through.
  stop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  renderThread_ = std::thread([this] { RenderLoop(); });
  mouseThread_ = std::thread([this] { MouseCaptureLoop(); });
}

void CAnnotationWnd::StopWorkers() {
  // A joinable render thread serves as the sign that workers run, which makes a second call
  // harmless. stop_ is freed only after both joins.
  if (!renderThread_.joinable()) return;
  stop_->Set();
  renderThread_.join();
  mouseThread_.join();
  stop_.reset();
}

int CAnnotationWnd::Shutdown() {
  // RenderLoop holds plain pointers to the layers and the mouse worker uses the model, so the
  // threads end first. Messages that arrive later find model_ null and are ignored.
  StopWorkers();
  for (auto& layer : layers_) layer.reset();
  model_.reset();
  if (palette_) palette_->hide();
  palette_.reset();
  d3d_ = nullptr;
  return 0;
}

void CAnnotationWnd::RenderLoop() {
  platform::SetCurrentThreadName(L"RenderImageThread");
  platform::Event* events[] = {stop_.get(), &render_};
  // The stop event comes first, so it wins when both are set. A timeout also leads to a pass,
  // which moves time-based fading on without input, and requests set during a pass merge into one.
  while (platform::WaitForMultipleEvents(events, false, kRenderPeriodMs) != WAIT_OBJECT_0) {
    for (CAnnotationLayer* layer : VisibleLayers()) {
      // A failed pass is tried again on the next one.
      if (FAILED(layer->RenderLayer())) continue;
      // The layer is the context object, so Qt drops the queued call if the layer is destroyed
      // before it runs.
      QMetaObject::invokeMethod(
          layer, [layer] { layer->update(); }, Qt::QueuedConnection);
    }
  }
}

void CAnnotationWnd::MouseCaptureLoop() {
  platform::SetCurrentThreadName(L"MouseMoveCaptureThread");
  while (stop_->Wait(kMousePollMs) == WAIT_TIMEOUT) {
    // Held through ContinueStroke, so a release on the UI thread cannot end the stroke between the
    // test of captured_ and the new point.
    CAutoLock lock(&lock_);
    if (!captured_) continue;
    const QPoint cursor = UnpackPoint(cursor_.load());
    if (cursor.x() == lastMouse_.x && cursor.y() == lastMouse_.y) continue;
    lastMouse_ = POINT{cursor.x(), cursor.y()};
    const QRect preview = PreviewRect();
    model_->ContinueStroke(InPreview(cursor, preview), DrawRectOf(preview));
    PostSelf(WM_ANNO_RENDER);
  }
}

void CAnnotationWnd::PostSelf(UINT message) { platform::ui::PostMessage(self_, message, 0, 0); }

LRESULT CAnnotationWnd::OnMessage(UINT message, WPARAM, LPARAM) {
  if (!model_) return 0;
  switch (message) {
    case WM_ANNO_RENDER:
      render_.Set();
      return 0;
    case WM_ANNO_UNDO:
      (void)model_->Undo();
      break;
    case WM_ANNO_REDO:
      (void)model_->Redo();
      break;
    case WM_ANNO_CLEAR_ALL:
      model_->DeleteObjects();
      break;
    case WM_ANNO_COLOUR:
      model_->ApplyColor();
      break;
    case WM_ANNO_SEMI_TRANSPARENT:
      model_->ApplySemiTransparent();
      break;
    case WM_ANNO_THICKNESS:
      model_->ApplyPenThickness();
      break;
    case WM_ANNO_HIGHLIGHT:
      UpdateZOrder();
      render_.Set();
      return 0;
    default:
      return 0;
  }
  // Commands that broke out of the switch may have changed the drawing and ask for a pass. The
  // highlight command changes which layers show, so it orders them and sets the event itself.
  PostSelf(WM_ANNO_RENDER);
  return 0;
}

void CAnnotationWnd::mousePressEvent(QMouseEvent* event) {
  cursor_ = PackPoint(event->globalPosition().toPoint());
  const auto input = platform::ui::InputMessageOf(*this, *event);
  if (event->button() != Qt::LeftButton || !input || !model_) return QWidget::mousePressEvent(event);
  if (event->modifiers() & Qt::ControlModifier) {
    platform::ui::SendMessage(host_, WM_LBUTTONDOWN, input->wParam, input->lParam);
    return;
  }
  {
    CAutoLock lock(&lock_);
    captured_ = true;
    const QPoint at = event->globalPosition().toPoint();
    // Starting from the press position keeps the worker from adding the same spot again before the
    // cursor has moved.
    lastMouse_ = POINT{at.x(), at.y()};
    const QRect preview = PreviewRect();
    model_->BeginStroke(input->wParam, InPreview(at, preview), DrawRectOf(preview));
  }
  // The grab brings the release here even when the cursor has left the overlay, so the stroke gets
  // its end.
  grabMouse();
  PostSelf(WM_ANNO_RENDER);
}

void CAnnotationWnd::mouseReleaseEvent(QMouseEvent* event) {
  cursor_ = PackPoint(event->globalPosition().toPoint());
  if (event->button() != Qt::LeftButton || !model_) return QWidget::mouseReleaseEvent(event);
  {
    CAutoLock lock(&lock_);
    // A release whose press went to the host, as with Ctrl held, has no stroke to end and no grab
    // to give back.
    if (!captured_) return;
    captured_ = false;
    const QRect preview = PreviewRect();
    model_->EndStroke(InPreview(event->globalPosition().toPoint(), preview), DrawRectOf(preview));
  }
  releaseMouse();
  PostSelf(WM_ANNO_RENDER);
}

void CAnnotationWnd::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = PackPoint(event->globalPosition().toPoint());
  // Read once, so the handle tested is the one posted to even if it is changed meanwhile. The move
  // itself only updates cursor_; the mouse worker extends the stroke.
  const HWND forward = mouseMoveForward_;
  const auto input = platform::ui::InputMessageOf(*this, *event);
  if (forward && input) platform::ui::PostMessage(forward, WM_MOUSEMOVE, input->wParam, input->lParam);
}

void CAnnotationWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  const auto input = platform::ui::InputMessageOf(*this, *event);
  if (input) platform::ui::SendMessage(host_, WM_LBUTTONDBLCLK, input->wParam, input->lParam);
}

void CAnnotationWnd::wheelEvent(QWheelEvent* event) {
  const auto input = platform::ui::InputMessageOf(*this, *event);
  if ((event->modifiers() & Qt::ControlModifier) && input)
    platform::ui::SendMessage(host_, WM_MOUSEWHEEL, input->wParam, input->lParam);
}

void CAnnotationWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Z)
    PostSelf(WM_ANNO_UNDO);
  else if (event->key() == Qt::Key_Y)
    PostSelf(WM_ANNO_REDO);
  else
    QWidget::keyPressEvent(event);
}

void CAnnotationWnd::contextMenuEvent(QContextMenuEvent* event) {
  platform::ui::PostMessage(host_, kWmContextMenu, reinterpret_cast<WPARAM>(host_), PointParam(event->globalPos()));
}

HRESULT CAnnotationWnd::CompositeOntoFrame(IRovaVideoFrame* source, IRovaVideoFrame** frame) {
  // The :: reaches the free function, as the plain name would find this member instead.
  return ::CompositeOntoFrame(VisibleLayers(), source, frame);
}

HRESULT CAnnotationWnd::RenderAnnotationFrame(IRovaVideoInfo* videoFormat, IRovaVideoFrame** frame) {
  return ::RenderAnnotationFrame(VisibleLayers(), videoFormat, frame);
}
