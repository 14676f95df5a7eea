/*
 * Shows a still image over a track window, with the work split between the UI thread and one
 * worker. Requests and window moves go through Queue; the worker takes all that are waiting, picks
 * or loads a cache entry, draws it at the track's size and publishes the result in
 * OverlayShownState. The widget paints from that state and writes the track's rectangle back into
 * it, both under its mutex. The state is shared by pointer, so it lives as long as either side
 * needs it. The worker must be stopped before the widget or the entries are replaced.
 */
#include "RovaTool/preview/CImageOverlayWnd.h"

#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <functional>
#include <system_error>

#include "RovaTool/preview/OverlayImageFile.h"
#include "RovaTool/preview/OverlayPlacement.h"
#include "platform/win/Thread.h"

// What the worker hands the widget, and the track window's place as the UI
// thread last saw it.
struct OverlayShownState {
  std::mutex mutex;
  QWidget* widget = nullptr;  // null once the widget is going
  QImage image;
  int alpha = 255;
  QRect track;  // screen coordinates
};

namespace {

std::mutex liveLock;
LONG liveWindows = 0;

constexpr int kOpaque = 255;

// Follows its track window: the same rectangle, above the video, and each
// move or resize queued for the worker.
class ImageOverlayWidget final : public QWidget {
 public:
  ImageOverlayWidget(QWidget* track, std::shared_ptr<OverlayShownState> shown, std::function<void()> moved)
      : QWidget(track), shown_(std::move(shown)), moved_(std::move(moved)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    {
      // The lock is dropped before Follow, which takes the same non-recursive mutex and would
      // otherwise deadlock.
      std::lock_guard lock(shown_->mutex);
      shown_->widget = this;
    }
    Follow();
    track->installEventFilter(this);
    show();
  }

  ~ImageOverlayWidget() override {
    // Show posts to the widget while holding this lock, so it either finds the widget still alive
    // or sees null.
    std::lock_guard lock(shown_->mutex);
    shown_->widget = nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
      Follow();
      moved_();
    }
    // The event is only observed; returning true would keep it from the track window.
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QImage image;
    int alpha;
    {
      std::lock_guard lock(shown_->mutex);
      // Copying a QImage only shares its pixels, so the lock is short and the worker is not held
      // up while painting.
      image = shown_->image;
      alpha = shown_->alpha;
    }
    if (image.isNull() || alpha == 0) return;
    QPainter painter(this);
    painter.setOpacity(alpha / double(kOpaque));
    painter.drawImage(0, 0, image);
  }

 private:
  void Follow() {
    const QWidget* track = parentWidget();
    // The geometry is relative to the parent, so it starts at 0,0, while the shared rectangle
    // below is in screen coordinates and changes with a move as well as a resize.
    setGeometry(track->rect());
    raise();
    std::lock_guard lock(shown_->mutex);
    shown_->track = QRect(track->mapToGlobal(QPoint(0, 0)), track->size());
  }

  const std::shared_ptr<OverlayShownState> shown_;
  const std::function<void()> moved_;
};

}  // namespace

CImageOverlayWnd::CImageOverlayWnd(IRovaLogger* logger, IRovaVideoInfo* trackFormat)
    : log_(logger), trackFormat_(trackFormat), shown_(std::make_shared<OverlayShownState>()) {}

CImageOverlayWnd::~CImageOverlayWnd() {
  // The worker uses the members and the shared state, so it is joined before anything is taken
  // down.
  StopThread();
  delete widget_.data();
  if (counted_) {
    std::lock_guard lock(liveLock);
    --liveWindows;
  }
}

LONG CImageOverlayWnd::LiveWindows() {
  std::lock_guard lock(liveLock);
  return liveWindows;
}

HRESULT CImageOverlayWnd::RegisterWindowClass(HWND trackWindow) {
  log_.Info(L"CImageOverlayWnd::RegisterWindowClass()");
  // Counts this object once, however often the window is made again.
  if (!counted_) {
    std::lock_guard lock(liveLock);
    ++liveWindows;
    counted_ = true;
  }
  log_.Info(L"CImageOverlayWnd::CreateImageOverlayWindow()");
  QWidget* track = platform::ui::WidgetOf(trackWindow);
  if (!track) {
    log_.Error(L"CreateWindowEx() failed");
    return E_FAIL;
  }
  // A window made again replaces what the worker before it used.
  StopThread();
  delete widget_.data();
  // The callback queues a default command, of kind 0, which asks the worker only to follow the
  // window.
  widget_ = new ImageOverlayWidget(track, shown_, [this] { Queue({}); });

  blank_ = std::make_shared<_OVERLAY_CACHE>();
  blank_->section = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
  blank_->section.fill(Qt::transparent);
  current_ = blank_;

  // StopThread leaves this manual-reset event set; without the reset a new worker would leave its
  // loop at once.
  stop_.Reset();
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CImageOverlayWnd::SetOverlay(const RovaImageOverlayParam* param) {
  _OVERLAY_UPDATE_COMMAND command;
  command.kind = 1;
  if (param) {
    // The path may fill the whole array with no terminator, so the scan is bounded by the array's
    // length.
    std::size_t length = 0;
    while (length < ROVA_IMAGE_OVERLAY_PATH_LENGTH && param->filePath[length] != L'\0') ++length;
    command.path.assign(param->filePath, length);
    command.x = param->x;
    command.y = param->y;
    command.fit = param->fit;
    command.enable = param->enable;
  }
  Queue(std::move(command));
  return S_OK;
}

void CImageOverlayWnd::StopThread() {
  if (!worker_.joinable()) return;
  stop_.Set();
  worker_.join();
}

void CImageOverlayWnd::Queue(_OVERLAY_UPDATE_COMMAND command) {
  {
    std::lock_guard lock(commandLock_);
    // Frames without an overlay ask for none with every picture: once the
    // worker is told to show nothing, telling it again would only wake it.
    const bool blank = command.kind == 1 && command.path.empty();
    if (blank && blankAskedLast_) return;
    // Follow commands leave the flag alone. After an image, a first blank request is queued and a
    // second dropped, even with a window move between them.
    if (command.kind == 1) blankAskedLast_ = blank;
    commands_.push_back(std::move(command));
  }
  // Several signals may merge into one wake-up without losing a request, because the worker takes
  // the whole list each time.
  update_.Set();
}

void CImageOverlayWnd::Run() {
  platform::SetCurrentThreadName(L"PrepareBitmapThread");
  platform::Event* events[]{&stop_, &update_};
  // Any result other than the update event, such as the stop event, ends the thread.
  while (platform::WaitForMultipleEvents(events, false, INFINITE) == WAIT_OBJECT_0 + 1) {
    std::vector<_OVERLAY_UPDATE_COMMAND> taken;
    {
      std::lock_guard lock(commandLock_);
      taken.swap(commands_);
    }
    // Only the last image request of a pass counts.
    _OVERLAY_UPDATE_COMMAND pass;
    bool imageCommand = false;
    for (_OVERLAY_UPDATE_COMMAND& command : taken) {
      if (command.kind != 1) continue;
      pass = std::move(command);
      imageCommand = true;
    }
    bool changed = false;
    const HRESULT hr = imageCommand ? UpdateImage(pass, changed) : RenderOverlay(changed);
    if (FAILED(hr)) log_.Warn(L"overlay not updated : %08x", hr);
    // A pass that only follows the window keeps the shown entry's own
    // enable.
    if (changed && current_) Show(imageCommand ? pass.enable : current_->enable);
  }
}

// Makes current_ the entry to show and sets changed when the widget needs a new picture. Entries
// are keyed by path alone and are never dropped, so a file altered on disk after loading is not
// read again, and new placement values overwrite those of the existing entry.
HRESULT CImageOverlayWnd::UpdateImage(const _OVERLAY_UPDATE_COMMAND& pass, bool& changed) {
  if (pass.path.empty()) {
    if (current_ != blank_) {
      current_ = blank_;
      changed = true;
    }
    return S_OK;
  }
  // Linux names differing in case are two files.
  for (const auto& entry : cache_) {
    if (entry->path != pass.path) continue;
    if (entry != current_) changed = true;
    if (entry->x != pass.x || entry->y != pass.y || entry->fit != pass.fit || entry->enable != pass.enable) {
      entry->x = pass.x;
      entry->y = pass.y;
      entry->fit = pass.fit;
      entry->enable = pass.enable;
      changed = true;
    }
    current_ = entry;
    return RenderOverlay(changed);
  }
  // Set before loading, so a failed load also replaces the picture shown until now with the blank
  // one.
  changed = true;
  std::optional<QImage> image = LoadOverlayImage(pass.path);
  if (!image) {
    // Tried again with the next request that names it; told once.
    if (reportedPaths_.insert(pass.path).second)
      log_.Warn(L"CImageOverlayWnd::UpdateImage() image could not be loaded : %s", pass.path.c_str());
    current_ = blank_;
    return S_OK;
  }
  auto entry = std::make_shared<_OVERLAY_CACHE>();
  entry->path = pass.path;
  entry->image = std::move(*image);
  entry->x = pass.x;
  entry->y = pass.y;
  entry->fit = pass.fit;
  entry->enable = pass.enable;
  cache_.push_back(entry);
  current_ = entry;
  return RenderOverlay(changed);
}

HRESULT CImageOverlayWnd::RenderOverlay(bool& changed) {
  if (!current_) {
    current_ = blank_;
    changed = true;
  }
  if (current_ == blank_) return S_FALSE;
  QRect track;
  {
    std::lock_guard lock(shown_->mutex);
    track = shown_->track;
  }
  // Nothing is redrawn when the request, the track's rectangle and the drawn picture are all as
  // before. S_FALSE counts as success, so Run logs no warning.
  if (!changed && track == current_->lastPlacement && !current_->section.isNull()) return S_FALSE;
  changed = true;
  current_->lastPlacement = track;
  QImage canvas(std::max(track.width(), 1), std::max(track.height(), 1), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  const QRect placed =
      OverlayPlacement({current_->fit, current_->image.size(), track.size(),
                        QSize(trackFormat_->GetWidth(), trackFormat_->GetHeight()), current_->x, current_->y});
  // With an empty placement the canvas stays fully transparent, which also clears what was shown
  // earlier.
  if (!placed.isEmpty()) {
    QPainter painter(&canvas);
    painter.drawImage(placed, current_->image);
  }
  current_->section = std::move(canvas);
  return S_OK;
}

void CImageOverlayWnd::Show(INT enable) {
  std::lock_guard lock(shown_->mutex);
  if (!shown_->widget) return;
  shown_->image = current_->section;
  // A disabled overlay is still drawn and handed over, but alpha 0 makes paintEvent return before
  // painting.
  shown_->alpha = enable ? kOpaque : 0;
  QWidget* widget = shown_->widget;
  // Runs on the worker, while widgets may be touched only on the UI thread, so the repaint is
  // queued there. Qt discards the queued call if the widget is destroyed first.
  QMetaObject::invokeMethod(
      widget, [widget] { widget->update(); }, Qt::QueuedConnection);
}
