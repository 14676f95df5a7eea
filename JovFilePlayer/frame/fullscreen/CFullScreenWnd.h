#pragma once
// The frameless window over one whole screen while the player is in full
// screen: the preview fills it, and the timeline window becomes a top-level
// strip along its bottom edge, shown only while the pointer is over that
// strip. The pointer hides after three seconds without movement unless the
// window's menu is open. Alt+F4 asks the main window to leave full screen
// (WM_TOGGLE_FULL_SCREEN); the menu's one item goes to the main window as
// its command. The frame makes it on entering and destroys it on leaving,
// after taking the preview and the timeline window back. UI thread only.

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "JovFilePlayer/timeline/window/TimelineClock.h"
#include "JovKBAccelerator.h"
#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CFullScreenWnd final : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr UINT_PTR kPointerTimerId = 1000;
  static constexpr UINT kPointerTimerMs = 1000;
  static constexpr ULONGLONG kPointerHideMs = 3000;
  static constexpr UINT kToggleFullScreenMessage = WM_TOGGLE_FULL_SCREEN;
  static constexpr UINT kRelayoutMessage = WM_RECALC_LAYOUT;
  static constexpr UINT kIdleUpdateMessage = 0x0363;
  static constexpr UINT kExitFullScreenCommand = 22857;

  CFullScreenWnd(QWidget* preview, CTimeLineWnd* timeline, IJovPlayerSetting* settings, IJovKBAccelerator* accelerator,
                 QWidget* mainFrame, std::shared_ptr<TimelineClock> clock = SystemTimelineClock());
  ~CFullScreenWnd() override;

  bool PointerHidden() const { return pointerHidden_; }
  QMenu* OpenMenu() const { return openMenu_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnMouseMove();
  void OnTimer();
  void ShowPointer();
  void HidePointer();
  int StripHeight() const;

  QPointer<QWidget> preview_;
  QPointer<CTimeLineWnd> timeline_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  std::shared_ptr<TimelineClock> clock_;
  ULONGLONG lastMouseMove_;
  UINT_PTR timer_ = 0;
  bool pointerHidden_ = false;
  QPointer<QMenu> openMenu_;
};
