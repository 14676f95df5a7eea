/*
 * A worker thread polls the bound player for both channels' levels into a shared table and posts a
 * message, which the UI thread turns into a repaint. Painting copies the table under the lock,
 * then draws each channel's bar and, over it, its peak marker from rows of the scale image. A
 * worker belongs to one binding: it is stopped before the player changes and before the members it
 * uses go.
 */
#include "JovFilePlayer/preview/levelmeter/CAudioLevelMeterWnd.h"

#include <QPainter>

#include "JovFilePlayer/preview/levelmeter/LevelMeterGeometry.h"
#include "common/ui/PngResource.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

const QColor kDark(0x2E, 0x2E, 0x2E);
// Far below the scale's floor, so nothing is drawn for a channel before its first reading.
constexpr CAudioLevelMeterWnd::Channel kSilent{kNoLevel, kNoLevel, 0};

}  // namespace

CAudioLevelMeterWnd::CAudioLevelMeterWnd(QWidget* parent)
    : QWidget(parent), window_(platform::ui::HandleOf(this)), channels_{kSilent, kSilent} {
  // Qt does not clear the background with this set, so paintEvent has to fill the whole window
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  GetDpiScale(window_, scaleX_, scaleY_);
  // A picture that cannot be loaded leaves its part blank.
  (void)LoadPngResourceAsImage(nullptr, kMeterImage, image_);
}

// lock_ and channels_ are declared after worker_ and so are destroyed before it; the thread must
// have ended by then.
CAudioLevelMeterWnd::~CAudioLevelMeterWnd() { StopWorker(); }

void CAudioLevelMeterWnd::SetPlayer(IRovaTimeLineFilePlayer* player) {
  StopWorker();
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  if (!player_) return;
  // The worker holds its own reference, so it never reads player_, which belongs to the UI thread.
  worker_.Start([this, bound = player_](platform::Event& stop) { Run(stop, bound); });
}

void CAudioLevelMeterWnd::StopWorker() { worker_.Stop(); }

void CAudioLevelMeterWnd::Run(platform::Event& stop, platform::ComPtr<IRovaTimeLineFilePlayer> player) {
  platform::SetCurrentThreadName(L"CheckLevelThread");
  // The wait is both the polling interval and the stop signal: a stop ends it early, and the first
  // reading comes one interval after the start.
  while (stop.Wait(kCheckIntervalMs) == WAIT_TIMEOUT) {
    {
      CAutoLock hold(&lock_);
      for (size_t index = 0; index < channels_.size(); ++index)
        // A channel without a level reads as none.
        (void)player->GetAudioLevel(static_cast<INT>(index), &channels_[index].level, &channels_[index].peak);
    }
    // Posted outside the lock, because a widget may be updated only on the UI thread.
    platform::ui::PostMessage(window_, kLevelsReadMessage, 0, 0);
  }
}

std::array<CAudioLevelMeterWnd::Channel, 2> CAudioLevelMeterWnd::Levels() const {
  CAutoLock hold(&lock_);
  return channels_;
}

LRESULT CAudioLevelMeterWnd::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == kLevelsReadMessage) update();
  return 0;
}

void CAudioLevelMeterWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void CAudioLevelMeterWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDark);
  if (!image_) return;
  const std::array<Channel, 2> channels = Levels();
  const auto draw = [&](const std::optional<LevelMeterStrip>& strip) {
    if (strip)
      painter.drawImage(strip->target, *image_, QRect(0, strip->sourceTop, image_->width(), strip->sourceHeight));
  };
  for (int channel = 0; channel < 2; ++channel) {
    const Channel& values = channels[static_cast<size_t>(channel)];
    draw(LevelBar(values.level, channel, size(), image_->height(), scaleX_, scaleY_));
    draw(PeakMarker(values.peak, channel, size(), image_->height(), scaleX_, scaleY_));
  }
}
