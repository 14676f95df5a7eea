/*
 * Carries images from presenting threads to a widget on the user interface thread. A widget owns a
 * slot, and the registry maps its window handle to that slot without keeping it alive.
 * PresentToWindow finds the slot, stores the image and posts a repaint; paintEvent later draws the
 * newest image. Place and refresh rate are noted in the slot under its mutex, so other threads
 * need not ask the widget.
 */
#include "platform/gfx/PresentTarget.h"

#include "platform/gfx/D3D9.h"

#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform::gfx {

struct PresentSlot {
  std::mutex mutex;
  PresentTarget* widget;  // null once the widget is going
  QImage image;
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

std::shared_ptr<PresentSlot> FindSlot(HWND window) {
  SlotRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.byWindow.find(window);
  // A slot that has already died gives null here, the same answer as an unknown handle.
  return found == registry.byWindow.end() ? nullptr : found->second.lock();
}

void WaitForRefreshTick(double refreshRate) {
  if (refreshRate <= 0) return;
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshRate));
  if (period.count() <= 0) return;
  // Ticks are whole multiples of the period on the steady clock: at 50 Hz the period is 20 ms, so
  // at 47 ms the division gives 2 and the wait ends at 60 ms.
  const auto now = Clock::now().time_since_epoch();
  std::this_thread::sleep_until(Clock::time_point((now / period + 1) * period));
}

}  // namespace

PresentTarget::PresentTarget(QWidget* parent)
    : QWidget(parent), slot_(std::make_shared<PresentSlot>()), handle_(platform::ui::HandleOf(this)) {
  slot_->widget = this;
  slot_->size = size();
  slot_->origin = mapToGlobal(QPoint(0, 0));
  // paintEvent covers the whole area, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  NoteScreen();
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
  std::lock_guard lock(slot_->mutex);
  // A deep copy, independent of the memory behind the presented image.
  return slot_->image.copy();
}

void PresentTarget::paintEvent(QPaintEvent*) {
  QImage image;
  {
    std::lock_guard lock(slot_->mutex);
    // QImage shares its pixels, so this copy is cheap and the slower drawing below does not hold
    // up a present.
    image = slot_->image;
  }
  QPainter painter(this);
  if (image.isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(rect(), image);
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
  const std::shared_ptr<PresentSlot> slot = FindSlot(window);
  if (!slot) return S_PRESENT_OCCLUDED;
  if (waitForRefresh) {
    double rate;
    {
      std::lock_guard lock(slot->mutex);
      rate = slot->refreshRate;
    }
    // Waiting without the lock lets the widget repaint, move or close meanwhile, hence the widget
    // check after it.
    WaitForRefreshTick(rate);
  }
  std::lock_guard lock(slot->mutex);
  if (!slot->widget) return S_PRESENT_OCCLUDED;
  slot->image = std::move(image);
  PresentTarget* widget = slot->widget;
  // Posted under the lock, which the destructor also takes, so the widget cannot go between the
  // check and the post. The update itself runs on the widget's thread.
  QMetaObject::invokeMethod(
      widget, [widget] { widget->update(); }, Qt::QueuedConnection);
  return S_OK;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  *rect = {};
  const std::shared_ptr<PresentSlot> slot = FindSlot(window);
  if (!slot) return FALSE;
  std::lock_guard lock(slot->mutex);
  if (!slot->widget) return FALSE;
  const QPoint& origin = slot->origin;
  *rect = {origin.x(), origin.y(), origin.x() + slot->size.width(), origin.y() + slot->size.height()};
  return TRUE;
}

}  // namespace platform::gfx
