/*
 * Carries images and pictures from presenting threads to a widget's paint through a mutex-guarded
 * slot found by window handle. A present fills the slot and queues a repaint; the paint takes what
 * the slot holds then, so a later present replaces one not yet painted. A picture goes straight
 * into the window's pixels where they allow it, otherwise through a cached image and QPainter. The
 * widget notes its place and refresh rate in the same slot for other threads to read.
 */
#include "platform/gfx/PresentTarget.h"

#include "platform/gfx/D3D9.h"
#include "platform/gfx/WindowPixelWrites.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform::gfx {

// The mutex guards every other field. A presenter's shared_ptr can outlive the widget, so a null
// widget, not the slot's end, marks the window as gone.
struct PresentSlot {
  std::mutex mutex;
  PresentTarget* widget;  // null once the widget is going
  QImage image;
  std::shared_ptr<const ScreenPicture> picture;  // shown instead of image when set
  QSize size;
  QPoint origin;  // on the desktop
  double refreshRate = 60.0;
};

namespace {

struct SlotRegistry {
  std::mutex mutex;
  std::unordered_map<HWND, std::weak_ptr<PresentSlot>> byWindow;
};

SlotRegistry& Registry() {
  static SlotRegistry registry;
  return registry;
}

// The registry's mutex is released before a caller takes the slot's, so the two are never held
// together.
std::shared_ptr<PresentSlot> FindSlot(HWND window) {
  SlotRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.byWindow.find(window);
  return found == registry.byWindow.end() ? nullptr : found->second.lock();
}

void WaitForRefreshTick(double refreshRate) {
  if (refreshRate <= 0) return;
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshRate));
  if (period.count() <= 0) return;
  const auto now = Clock::now().time_since_epoch();
  // Ticks are whole multiples of the period on the steady clock: at 50 Hz, a reading of 1005 ms
  // gives 1005 / 20 + 1 = 51 and a wake at 1020 ms. A reading exactly on a tick waits a whole
  // period.
  std::this_thread::sleep_until(Clock::time_point((now / period + 1) * period));
}

// The byte count ends with the last row's pixels, not its pitch, as a target inside a larger image
// may have no full pitch left there: 100 x 50 at pitch 512 gives 512 * 49 + 400 = 25488.
HostSurfaceLayout ArgbLayout(int width, int height, qsizetype pitch) {
  return {D3DFMT_A8R8G8B8,
          static_cast<UINT>(width),
          static_cast<UINT>(height),
          static_cast<INT>(pitch),
          0,
          static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height - 1) + std::size_t{4} * width};
}

// picture drawn into an image of its size; null when it cannot be.
QImage DrawnImage(const ScreenPicture& picture, ConverterCache& converters) {
  const SIZE& size = picture.place.size;
  QImage image(size.cx, size.cy, QImage::Format_RGB32);
  if (image.isNull()) return image;
  const HostSurfaceLayout layout = ArgbLayout(image.width(), image.height(), image.bytesPerLine());
  // A new QImage's pixels are uninitialised, so the surround is filled too.
  if (FAILED(picture.Draw(converters, {image.bits(), layout}, false))) return QImage();
  return image;
}

// What the present targets drew straight into their windows' pixels.
WindowPixelWrites& WindowWrites() {
  static WindowPixelWrites writes;
  return writes;
}

// Hands the slot of window what present puts there and asks its widget to
// repaint.
template <typename Present>
HRESULT PresentInto(HWND window, bool waitForRefresh, Present&& present) {
  const std::shared_ptr<PresentSlot> slot = FindSlot(window);
  if (!slot) return S_PRESENT_OCCLUDED;
  if (waitForRefresh) {
    // The rate is copied out so that the lock is not held through the sleep, which would stall the
    // widget's paint.
    double rate;
    {
      std::lock_guard lock(slot->mutex);
      rate = slot->refreshRate;
    }
    WaitForRefreshTick(rate);
  }
  std::lock_guard lock(slot->mutex);
  if (!slot->widget) return S_PRESENT_OCCLUDED;
  present(*slot);
  PresentTarget* widget = slot->widget;
  // Posted under the lock, which the destructor needs before the widget can go; queued because
  // update must run on the GUI thread.
  QMetaObject::invokeMethod(
      widget, [widget] { widget->update(); }, Qt::QueuedConnection);
  return S_OK;
}

}  // namespace

PresentTarget::PresentTarget(QWidget* parent)
    : QWidget(parent), slot_(std::make_shared<PresentSlot>()), handle_(platform::ui::HandleOf(this)) {
  slot_->widget = this;
  slot_->size = size();
  slot_->origin = mapToGlobal(QPoint(0, 0));
  setAttribute(Qt::WA_OpaquePaintEvent);
  NoteScreen();
  // Registered last, so that a present finds the slot filled.
  SlotRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.byWindow[handle_] = slot_;
}

PresentTarget::~PresentTarget() {
  {
    SlotRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.byWindow.erase(handle_);
  }
  // A present that found the slot before it left the registry either posted
  // its repaint already (Qt drops it with the widget) or finds no widget.
  std::lock_guard lock(slot_->mutex);
  slot_->widget = nullptr;
}

QImage PresentTarget::LastPresented() const {
  std::shared_ptr<const ScreenPicture> picture;
  {
    std::lock_guard lock(slot_->mutex);
    if (!slot_->picture) return slot_->image.copy();
    picture = slot_->picture;
  }
  ConverterCache converters;
  return DrawnImage(*picture, converters);
}

void PresentTarget::paintEvent(QPaintEvent* event) {
  QImage image;
  std::shared_ptr<const ScreenPicture> picture;
  {
    // Copies taken under the lock let a present replace the slot's contents while these are drawn.
    std::lock_guard lock(slot_->mutex);
    image = slot_->image;
    picture = slot_->picture;
  }
  if (picture) {
    if (DrawIntoWindow(*picture, event->region())) {
      if (imagePicture_.expired()) pictureImage_ = QImage();
      return;
    }
    image = ImageOf(picture);
  }
  QPainter painter(this);
  if (image.isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(rect(), image);
}

QImage PresentTarget::ImageOf(const std::shared_ptr<const ScreenPicture>& picture) {
  // Neither owner ordered before the other means the same picture. This holds for an expired
  // weak_ptr too, where a new picture at a reused address could pass for the old. A failed draw is
  // kept as a null image.
  if (imagePicture_.owner_before(picture) || picture.owner_before(imagePicture_)) {
    pictureImage_ = DrawnImage(*picture, paintConverters_);
    imagePicture_ = picture;
  }
  return pictureImage_;
}

bool PresentTarget::DrawIntoWindow(const ScreenPicture& picture, const QRegion& painted) {
  const SIZE& shown = picture.place.size;
  if (shown.cx != width() || shown.cy != height() || !(QRegion(rect()) - painted).isEmpty()) return false;
  // While the widget paints, its window's pixels are the device it is
  // redirected to, with the widget's origin at -offset.
  QPoint offset;
  QPaintDevice* device = redirected(&offset);
  if (!device || device->devType() != QInternal::Image) return false;
  auto& pixels = *static_cast<QImage*>(device);
  const QRect placed(-offset, size());
  if ((pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32_Premultiplied) ||
      !qFuzzyCompare(pixels.devicePixelRatio(), 1.0) || !pixels.rect().contains(placed))
    return false;
  const HostSurfaceLayout layout = ArgbLayout(placed.width(), placed.height(), pixels.bytesPerLine());
  // The background around the picture is still there when this target
  // drew it last at the same place, and nothing but other targets' draws
  // elsewhere changed the pixels since.
  const qint64 before = pixels.cacheKey();
  const bool surroundHeld = drawnInto_ && drawnInto_->place == picture.place && drawnInto_->placed == placed &&
                            WindowWrites().Untouched(drawnInto_->key, before, placed);
  // Cleared first, so that a failed draw leaves no claim that the surround is intact.
  drawnInto_.reset();
  BYTE* origin = pixels.bits() + static_cast<qsizetype>(placed.top()) * pixels.bytesPerLine() +
                 static_cast<qsizetype>(placed.left()) * 4;
  const HRESULT drawn = picture.Draw(paintConverters_, {origin, layout}, surroundHeld);
  // Noted even when the draw failed: bits() has already changed the key, and other targets follow
  // the keys through this write.
  WindowWrites().Note(before, pixels.cacheKey(), placed);
  // A draw that fails leaves the window's pixels to the painter.
  if (FAILED(drawn)) return false;
  drawnInto_ = DrawnInto{pixels.cacheKey(), placed, picture.place};
  return true;
}

void PresentTarget::resizeEvent(QResizeEvent* event) {
  NotePlace();
  QWidget::resizeEvent(event);
}

void PresentTarget::moveEvent(QMoveEvent* event) {
  NotePlace();
  QWidget::moveEvent(event);
}

void PresentTarget::showEvent(QShowEvent* event) {
  NotePlace();
  QWidget::showEvent(event);
}

void PresentTarget::NotePlace() {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  {
    std::lock_guard lock(slot_->mutex);
    slot_->size = size();
    slot_->origin = origin;
  }
  NoteScreen();
}

void PresentTarget::NoteScreen() {
  const QScreen* shownOn = screen();
  // A rate of 0 makes WaitForRefreshTick return at once.
  const double rate = shownOn ? shownOn->refreshRate() : 0.0;
  std::lock_guard lock(slot_->mutex);
  slot_->refreshRate = rate;
}

HRESULT PresentToWindow(HWND window, QImage image, bool waitForRefresh) {
  return PresentInto(window, waitForRefresh, [&image](PresentSlot& slot) {
    // paintEvent prefers a picture, so the old one must go for the image to show.
    slot.image = std::move(image);
    slot.picture.reset();
  });
}

HRESULT PresentToWindow(HWND window, std::shared_ptr<const ScreenPicture> picture, bool waitForRefresh) {
  if (!picture) return E_INVALIDARG;
  return PresentInto(window, waitForRefresh, [&picture](PresentSlot& slot) {
    slot.picture = std::move(picture);
    slot.image = QImage();
  });
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  *rect = {};
  const std::shared_ptr<PresentSlot> slot = FindSlot(window);
  if (!slot) return FALSE;
  std::lock_guard lock(slot->mutex);
  if (!slot->widget) return FALSE;
  // Right and bottom are exclusive: origin (100, 50) with size 640 x 480 gives {100, 50, 740,
  // 530}.
  const QPoint& origin = slot->origin;
  *rect = {origin.x(), origin.y(), origin.x() + slot->size.width(), origin.y() + slot->size.height()};
  return TRUE;
}

}  // namespace platform::gfx
