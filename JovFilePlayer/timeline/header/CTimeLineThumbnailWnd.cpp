/*
 * Takes a hover position through to a drawn frame. ShowAt places the window, stores the request
 * and sets an event; Run, on the worker, copies the request, renders it, stores the picture and
 * posts kPictureReadyMessage, which makes the window repaint. Time code text and font stay on the
 * UI thread, so they need no lock. Changing the player goes through SetPlayer, which ends one
 * worker before it starts the next.
 */
#include "JovFilePlayer/timeline/header/CTimeLineThumbnailWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <array>

#include "JovFilePlayer/timeline/header/HoverPicture.h"
#include "JovFilePlayer/timeline/header/HoverTimeCodeText.h"
#include "JovFilePlayer/timeline/header/TimeLineHeaderLayout.h"
#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"
#include "RovaVideoInfo.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MessageBridge.h"

namespace {

// Codes with equal digits still differ when the drop-frame flag or the rate differs.
bool SameTimeCode(const TIME_CODE& a, const TIME_CODE& b) {
  return a.dropFrame == b.dropFrame && a.fps == b.fps && a.hours == b.hours && a.minutes == b.minutes &&
         a.seconds == b.seconds && a.frames == b.frames;
}

INT RateDenominator(IRovaTimeLineFilePlayer* player) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (!player || FAILED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return 0;
  return static_cast<INT>(RovaPairSecond(format->GetFrameRate()));
}

}  // namespace

CTimeLineThumbnailWnd::CTimeLineThumbnailWnd(IJovPlayerSetting* settings, IRovaTimeLineFilePlayer* player)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      settings_(settings),
      window_(platform::ui::HandleOf(this)) {
  setObjectName(QStringLiteral("ThumbnailWnd"));
  setWindowTitle(QStringLiteral("ThumbnailWnd"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  GetDpiScale(window_, scaleX_, scaleY_);
  resize(100, 100);
  // Comes last because the worker can run at once and uses window_, the events and the locks.
  SetPlayer(player);
}

CTimeLineThumbnailWnd::~CTimeLineThumbnailWnd() { StopWorker(); }

void CTimeLineThumbnailWnd::SetPlayer(IRovaTimeLineFilePlayer* player) {
  // Joined before the resets below; otherwise the old worker could still store a picture of the
  // former player.
  StopWorker();
  {
    CAutoLock hold(&requestLock_);
    request_ = Request{};
  }
  {
    CAutoLock hold(&imageLock_);
    image_.reset();
  }
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  if (player_) StartWorker();
  update();
}

void CTimeLineThumbnailWnd::StartWorker() {
  // stop_ is a manual-reset event and stays set after StopWorker, so a new worker would end at
  // once without this.
  stop_.Reset();
  requested_.Reset();
  // The worker holds its own reference to the player and does not read player_.
  worker_ = std::thread([this, player = player_] { Run(player); });
}

void CTimeLineThumbnailWnd::StopWorker() {
  if (!worker_.joinable()) return;
  stop_.Set();
  // Waits for a rendering in progress, as stop_ is looked at only between two requests.
  worker_.join();
}

void CTimeLineThumbnailWnd::Run(platform::ComPtr<IRovaTimeLineFilePlayer> player) {
  platform::ComPtr<IRovaStretch> stretcher;
  CreateRovaStretch(stretcher.ReleaseAndGetAddressOf(), nullptr);
  const std::array<platform::Event*, 2> events{&stop_, &requested_};
  // Index 0 is stop_ and index 1 is requested_; any result other than index 1, a failed wait
  // included, ends the loop.
  while (platform::WaitForMultipleEvents(events, false, INFINITE) == WAIT_OBJECT_0 + 1) {
    Request wanted;
    {
      CAutoLock hold(&requestLock_);
      wanted = request_;
    }
    // ClearPendingFrame may have withdrawn the frame after the event was set.
    if (wanted.track < 0 || wanted.frame < 0) continue;
    std::shared_ptr<const QImage> picture =
        RenderHoverPicture(player.Get(), stretcher.Get(), wanted.track, wanted.frame, wanted.size);
    // A failed rendering leaves the picture before it in place.
    if (!picture) continue;
    {
      CAutoLock hold(&imageLock_);
      image_ = std::move(picture);
    }
    platform::ui::PostMessage(window_, kPictureReadyMessage, 0, 0);
  }
}

QSize CTimeLineThumbnailWnd::PictureSize() const {
  return HoverThumbnailSize(settings_ ? settings_->GetTimelineThumbnailType() : 0, scaleX_);
}

int CTimeLineThumbnailWnd::TextHeight() {
  // 0 means not measured yet. The font is made on the same occasion and kept for paintEvent.
  if (textHeight_ == 0) {
    font_ = std::make_unique<QFont>();
    CreateScaledUIFont(window_, *font_, static_cast<int>(9 * scaleX_), 500);
    textHeight_ = QFontMetrics(*font_).boundingRect(QStringLiteral("0123456789:;")).height();
  }
  return textHeight_;
}

void CTimeLineThumbnailWnd::ShowAt(QPoint screen, INT track, INT frame, const TIME_CODE& timeCode) {
  const QSize picture = PictureSize();
  const QSize frameSize = frameGeometry().size() - geometry().size();
  setGeometry(HoverWindowRect(screen, picture, frameSize, TextHeight(), scaleX_, scaleY_));
  show();
  text_ = QString::fromStdWString(
      HoverTimeCodeText(timeCode, TimeCodeDisplay::Read(settings_.Get()), RateDenominator(player_.Get())));
  update();

  bool changed = false;
  {
    CAutoLock hold(&requestLock_);
    // The size is compared too, so a changed thumbnail setting renders the same frame again.
    // Hovering frame 100 twice wakes the worker once.
    if (request_.track != track || request_.frame != frame || !SameTimeCode(request_.timeCode, timeCode) ||
        request_.size != picture) {
      request_ = Request{track, frame, timeCode, picture};
      changed = true;
    }
  }
  // Set after the lock is released, so the woken worker need not wait for it.
  if (changed) requested_.Set();
}

void CTimeLineThumbnailWnd::ClearPendingFrame() {
  CAutoLock hold(&requestLock_);
  request_.frame = -1;
}

std::shared_ptr<const QImage> CTimeLineThumbnailWnd::Picture() const {
  CAutoLock hold(&imageLock_);
  return image_;
}

QString CTimeLineThumbnailWnd::TimeCodeText() const { return text_; }

LRESULT CTimeLineThumbnailWnd::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == kPictureReadyMessage) update();
  return 0;
}

void CTimeLineThumbnailWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // The local reference keeps the picture alive if the worker replaces image_ during the drawing.
  const std::shared_ptr<const QImage> picture = Picture();
  if (!picture) return;
  const QSize size = PictureSize();
  const int top = static_cast<int>(4 * scaleY_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Centred across the window: 200 wide with a 192 wide picture leaves 4 on the left. A picture
  // rendered for another size is stretched to the present one.
  painter.drawImage(QRect(QPoint((width() - size.width()) / 2, top), size), *picture);
  painter.setPen(Qt::white);
  if (font_) painter.setFont(*font_);
  painter.drawText(QRect(0, size.height() + top, width(), height() - size.height() - top),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}
