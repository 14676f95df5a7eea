#include "JovFilePlayer/frame/fullscreen/CFullScreenWnd.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

#include "platform/ui/Handle.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Timers.h"

CFullScreenWnd::CFullScreenWnd(QWidget* preview, CTimeLineWnd* timeline, IJovPlayerSetting* settings,
                               IJovKBAccelerator* accelerator, QWidget* mainFrame, std::shared_ptr<TimelineClock> clock)
    : QWidget(mainFrame, Qt::Window | Qt::FramelessWindowHint),
      preview_(preview),
      timeline_(timeline),
      settings_(settings),
      accelerator_(accelerator),
      clock_(std::move(clock)),
      lastMouseMove_(clock_->NowMs()) {
  setObjectName(QStringLiteral("FullScreen"));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);

  QScreen* screen = mainFrame ? mainFrame->screen() : QGuiApplication::primaryScreen();
  if (mainFrame) {
    if (QScreen* nearest = QGuiApplication::screenAt(mainFrame->geometry().center())) screen = nearest;
  }
  if (preview_) {
    preview_->setParent(this);
    preview_->show();
  }
  if (timeline_) {
    timeline_->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    timeline_->show();
  }
  if (screen) setGeometry(screen->geometry());
  // The pointer and the keys are watched wherever they go in the process,
  // as the message loop's pre-translation sees them.
  qApp->installEventFilter(this);
  timer_ = platform::ui::SetTimer(platform::ui::HandleOf(this), kPointerTimerId, kPointerTimerMs);
}

CFullScreenWnd::~CFullScreenWnd() {
  qApp->removeEventFilter(this);
  if (timer_ != 0) platform::ui::KillTimer(platform::ui::HandleOf(this), timer_);
  ShowPointer();
}

int CFullScreenWnd::StripHeight() const { return timeline_ ? timeline_->GetPreferredHeight() : 0; }

void CFullScreenWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (preview_) preview_->setGeometry(rect());
  if (timeline_) timeline_->setGeometry(x(), y() + height() - StripHeight(), width(), StripHeight());
}

LRESULT CFullScreenWnd::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER && wParam == kPointerTimerId) {
    OnTimer();
  } else if (message == kRelayoutMessage && timeline_ && timeline_->isVisible()) {
    timeline_->setGeometry(x(), y() + height() - StripHeight(), width(), StripHeight());
  }
  return 0;
}

void CFullScreenWnd::OnTimer() {
  const bool timelineHidden = !timeline_ || !timeline_->isVisible();
  if (!openMenu_ && timelineHidden && clock_->NowMs() - lastMouseMove_ > kPointerHideMs) HidePointer();
  if (timeline_) platform::ui::PostMessage(platform::ui::HandleOf(timeline_), kIdleUpdateMessage, 0, 0);
}

bool CFullScreenWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F4 && key->modifiers().testFlag(Qt::AltModifier)) {
      platform::ui::PostMessage(platform::ui::MainWindow(), kToggleFullScreenMessage, 0, 0);
      return true;
    }
  } else if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
    OnMouseMove();
  }
  return QWidget::eventFilter(watched, event);
}

void CFullScreenWnd::OnMouseMove() {
  lastMouseMove_ = clock_->NowMs();
  ShowPointer();
  if (!timeline_) return;
  const QRect window = geometry();
  const QRect strip(window.left(), window.bottom() + 1 - StripHeight(), window.width(), StripHeight());
  const bool inside = strip.contains(QCursor::pos());
  if (!inside && timeline_->isVisible()) {
    timeline_->hide();
  } else if (inside && !timeline_->isVisible()) {
    timeline_->move(strip.topLeft());
    timeline_->show();
    timeline_->raise();
  }
  platform::ui::PostMessage(platform::ui::HandleOf(timeline_), kIdleUpdateMessage, 0, 0);
}

void CFullScreenWnd::ShowPointer() {
  if (!pointerHidden_) return;
  pointerHidden_ = false;
  QGuiApplication::restoreOverrideCursor();
}

void CFullScreenWnd::HidePointer() {
  if (pointerHidden_) return;
  pointerHidden_ = true;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void CFullScreenWnd::contextMenuEvent(QContextMenuEvent* event) {
  ShowPointer();
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("FullScreen"));
  QAction* exit = menu->addAction(QStringLiteral("Exit &full screen"));
  exit->setObjectName(QString::number(kExitFullScreenCommand));
  exit->setData(kExitFullScreenCommand);
  if (accelerator_) accelerator_->UpdateMenuText(menu);
  connect(exit, &QAction::triggered, this,
          [] { platform::ui::PostMessage(platform::ui::MainWindow(), WM_COMMAND, kExitFullScreenCommand, 0); });
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  openMenu_ = menu;
  menu->popup(event->globalPos());
}
