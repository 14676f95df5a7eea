#pragma once
// The black pop-up that covers one monitor in full screen: it hosts the still
// view, shows the tool bar as a topmost window only while the mouse is in
// the top strip, and hides the cursor after three seconds without movement.
// Alt+F4 or a close from the window manager leaves full screen. UI thread only.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "JovKBAccelerator.h"
#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CStillToolWnd;
class CStillView;
#include <QMenu>

class CStillFullScreenWnd : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr UINT_PTR kCursorTimer = 1000;
  static constexpr qint64 kCursorHideMs = 3000;

  // Takes the view in and turns the tool bar into a topmost pop-up.
  CStillFullScreenWnd(CStillView* view, QWidget* frame, std::shared_ptr<CStillToolWnd> toolBar,
                      IJovPlayerSetting* settings, IJovKBAccelerator* accelerator, INT runMode);
  ~CStillFullScreenWnd() override;

  bool CursorHidden() const { return cursorHidden_; }
  QMenu* ContextMenu() const { return menu_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnMouseMoved(QPoint global);
  void ShowCursor();
  void HideCursor();
  void ShowContextMenu(QPoint global);

  QPointer<CStillView> view_;
  QPointer<QWidget> frame_;
  std::shared_ptr<CStillToolWnd> toolBar_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  INT runMode_;
  QElapsedTimer sinceMove_;
  bool cursorHidden_ = false;
  QPointer<QMenu> menu_;
};
