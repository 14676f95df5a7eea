/*
 * Hosts the still view in a frameless black window and steers the tool bar and the cursor by mouse
 * movement. Event filters on the view feed OnMouseMoved, which restarts a clock that the timer
 * message later reads. Leaving full screen is only requested here, by a message posted to the
 * frame. The destructor removes the filters but does not reparent the view, so an owner that wants
 * to keep the view must move it out first.
 */
#include "JovStillViewer/toolbar/CStillFullScreenWnd.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/toolbar/CStillToolWnd.h"
#include "JovStillViewer/view/CStillView.h"
#include "JovStillViewer/view/StillContextMenu.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Timers.h"

CStillFullScreenWnd::CStillFullScreenWnd(CStillView* view, QWidget* frame, std::shared_ptr<CStillToolWnd> toolBar,
                                         IJovPlayerSetting* settings, IJovKBAccelerator* accelerator, INT runMode)
    : QWidget(frame, Qt::Window | Qt::FramelessWindowHint),
      view_(view),
      frame_(frame),
      toolBar_(std::move(toolBar)),
      settings_(settings),
      accelerator_(accelerator),
      runMode_(runMode) {
  setObjectName(QStringLiteral("StillFullScreenWnd"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  sinceMove_.start();
  if (view_) {
    view_->setParent(this);
    // Changing a widget's parent hides it, so it has to be shown again.
    view_->show();
    // A scroll area gets mouse events at its viewport and key events at the view itself, so both
    // are watched.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
  }
  if (toolBar_) {
    // With no parent the bar is a top-level window. The change also hides it, so it stays away
    // until the mouse enters the top strip.
    toolBar_->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    toolBar_->installEventFilter(this);
  }
  platform::ui::SetTimer(platform::ui::HandleOf(this), kCursorTimer, 1000);
}

CStillFullScreenWnd::~CStillFullScreenWnd() {
  platform::ui::KillTimer(platform::ui::HandleOf(this), kCursorTimer);
  // Override cursors apply to the whole application, so a blank one left behind would outlast this
  // window.
  ShowCursor();
  if (view_) {
    view_->viewport()->removeEventFilter(this);
    view_->removeEventFilter(this);
  }
  if (toolBar_) toolBar_->removeEventFilter(this);
}

void CStillFullScreenWnd::ShowCursor() {
  if (!cursorHidden_) return;
  cursorHidden_ = false;
  QGuiApplication::restoreOverrideCursor();
}

void CStillFullScreenWnd::HideCursor() {
  // Override cursors stack. The flag allows one push per pop, otherwise two hides would need two
  // restores.
  if (cursorHidden_) return;
  cursorHidden_ = true;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void CStillFullScreenWnd::OnMouseMoved(QPoint global) {
  sinceMove_.restart();
  ShowCursor();
  if (!toolBar_) return;
  // A top-level window's geometry is in screen coordinates, like the mouse position. For a window
  // at 1920, 0 and a bar 60 high, the strip covers y from 0 to 59 on that monitor.
  const QRect strip(geometry().topLeft(), QSize(width(), toolBar_->GetPreferredHeight()));
  if (strip.contains(global) && !toolBar_->isVisible()) {
    toolBar_->move(strip.topLeft());
    toolBar_->show();
  } else if (!strip.contains(global) && toolBar_->isVisible()) {
    toolBar_->hide();
  }
}

bool CStillFullScreenWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier)) {
      // Posted rather than called, so this handler can return before the frame acts on the
      // request.
      if (frame_) platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_STILL_FULLSCREEN_TOGGLE, 0, 0);
      return true;
    }
  } else if (event->type() == QEvent::MouseMove && watched != toolBar_.get()) {
    OnMouseMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

void CStillFullScreenWnd::resizeEvent(QResizeEvent* event) {
  if (view_) view_->setGeometry(rect());
  if (toolBar_) toolBar_->setGeometry(QRect(geometry().topLeft(), QSize(width(), toolBar_->GetPreferredHeight())));
  QWidget::resizeEvent(event);
}

void CStillFullScreenWnd::closeEvent(QCloseEvent* event) {
  // An accepted close would hide the window before the frame had handled the switch.
  event->ignore();
  if (frame_) platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_STILL_FULLSCREEN_TOGGLE, 0, 0);
}

LRESULT CStillFullScreenWnd::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_TIMER) {
    const bool toolBarShown = toolBar_ && toolBar_->isVisible();
    // The clock is read once a second, so the cursor goes up to about a second after the limit: a
    // tick at 2900 ms leaves it, the one at 3900 ms hides it. The menu test is for the object's
    // existence, not its visibility.
    if (!menu_ && !toolBarShown && sinceMove_.elapsed() > kCursorHideMs) HideCursor();
  } else if (message == WM_CONTEXTMENU) {
    const auto packed = static_cast<unsigned long long>(lParam);
    // The x is in the low word and the y in the next. The cast to short keeps the sign for
    // monitors left of or above the primary one: 0xFFF6 becomes -10.
    ShowContextMenu(QPoint(static_cast<short>(packed & 0xFFFF), static_cast<short>((packed >> 16) & 0xFFFF)));
  }
  return 0;
}

void CStillFullScreenWnd::ShowContextMenu(QPoint global) {
  ShowCursor();
  const bool clipping = runMode_ == 0 && settings_ && settings_->GetUseStillClipping() != 0;
  menu_ = BuildStillContextMenu(this, dynamic_cast<platform::ui::CommandTarget*>(frame_.data()), {true, clipping},
                                accelerator_.Get());
  menu_->popup(global);
}
