#pragma once
// The seek bar's hover pop-up: a small frameless window above the mouse
// that shows the frame of the track under the mouse and its time code. It
// never takes the focus or the mouse. Its worker renders the newest request
// only: a burst of requests wakes it once, and it asks the player for the
// frame and scales it outside both locks. The worker ends, and is joined,
// before the player changes and before the window goes.
//
// Threads: the window is made, used and destroyed on the UI thread; the
// worker shares the request and the picture with it, each under its lock,
// and asks for a repaint by a posted message.

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <thread>

#include "JovFilePlayer/timeline/timecode/TimeCode.h"
#include "JovPlayerSetting.h"
#include "RovaStretch.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class CTimeLineThumbnailWnd final : public QWidget, public platform::ui::MessageTarget {
 public:
  // The worker's repaint request, to this window only.
  static constexpr UINT kPictureReadyMessage = WM_APP + 0x100;

  // With a player the worker starts at once.
  CTimeLineThumbnailWnd(IJovPlayerSetting* settings, IRovaTimeLineFilePlayer* player);
  ~CTimeLineThumbnailWnd() override;

  // Stops the worker, forgets the picture and the request, and with a
  // player starts a new worker on it.
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  // Places and shows the pop-up over the screen point without activating
  // it, and asks for the frame unless it is the one asked for last.
  void ShowAt(QPoint screen, INT track, INT frame, const TIME_CODE& timeCode);
  // What the seek bar does when it hides the pop-up: the pending frame is
  // forgotten, so hovering it again asks anew.
  void ClearPendingFrame();

  // The picture shown; null before the first.
  std::shared_ptr<const QImage> Picture() const;
  QString TimeCodeText() const;
  bool IsWorkerRunning() const { return worker_.joinable(); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Request {
    INT track = -1;
    INT frame = -1;
    TIME_CODE timeCode{};
    QSize size;
  };

  void StartWorker();
  void StopWorker();
  void Run(platform::ComPtr<IRovaTimeLineFilePlayer> player);
  QSize PictureSize() const;
  int TextHeight();

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  const HWND window_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  std::unique_ptr<QFont> font_;
  int textHeight_ = 0;
  QString text_;

  platform::Event stop_{platform::Event::ResetMode::Manual};
  platform::Event requested_{platform::Event::ResetMode::Automatic};
  std::thread worker_;
  mutable CCritSec requestLock_;
  Request request_;
  mutable CCritSec imageLock_;
  std::shared_ptr<const QImage> image_;
};
