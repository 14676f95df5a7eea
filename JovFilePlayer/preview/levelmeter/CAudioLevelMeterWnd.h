#pragma once
// The audio level meter at the right edge of the preview pane: two
// vertical bars (left and right channel) with a peak marker each, on a
// scale from -60 dB (empty) to 0 dB (full height), painted from the scale
// image. "CheckLevelThread" reads the levels from the timeline player every
// 30 ms while a player is bound and asks for a repaint by a posted message.
// Rebinding and destroying the window stop and join it first.
//
// Threads: the window is made, bound and destroyed on the UI thread; the
// worker writes the channel table and the UI thread paints from it, both
// under the meter's lock.

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>

#include "RovaTimeLineFilePlayer.h"
#include "common/threads/CritSec.h"
#include "common/threads/StoppableThread.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class CAudioLevelMeterWnd final : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr UINT kMeterImage = 478;
  static constexpr DWORD kCheckIntervalMs = 30;
  // The worker's repaint request, to this window only.
  static constexpr UINT kLevelsReadMessage = WM_APP + 0x101;

  struct Channel {
    double level;
    double peak;
    INT reserved;
  };

  explicit CAudioLevelMeterWnd(QWidget* parent);
  ~CAudioLevelMeterWnd() override;

  // Stops the worker, takes the player and, with one, starts a new worker.
  void SetPlayer(IRovaTimeLineFilePlayer* player);

  std::array<Channel, 2> Levels() const;
  bool IsWorkerRunning() const { return worker_.Started(); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void StopWorker();
  void Run(platform::Event& stop, platform::ComPtr<IRovaTimeLineFilePlayer> player);

  const HWND window_;
  std::shared_ptr<QImage> image_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  StoppableThread worker_;
  mutable CCritSec lock_;
  std::array<Channel, 2> channels_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};
