// Full screen: the render window and the timeline window move into a
// full-screen window on the screen nearest the frame and come back when it
// ends. Alt+F4 in a window without a system menu leaves full screen, or
// closes the player outside it.
#include <QMenu>
#include <QMetaObject>

#include "JovFilePlayer/frame/fullscreen/CFullScreenWnd.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "platform/ui/Handle.h"

CFullScreenWnd* CMainFrame::FullScreenWnd() const { return panes_.fullScreen; }

void CMainFrame::OnToggleFullScreen() {
  if (HeldDialog()) return;
  if (panes_.fullScreen)
    LeaveFullScreen();
  else
    EnterFullScreen();
}

void CMainFrame::EnterFullScreen() {
  if (!panes_.preview || !panes_.timeline) return;
  panes_.fullScreen =
      new CFullScreenWnd(&panes_.preview->RenderWindow(), panes_.timeline, settings_.Get(), accelerator_.Get(), this);
  panes_.fullScreen->showFullScreen();
  if (panes_.annotation) panes_.annotation->SetMouseMoveForwardWindow(platform::ui::HandleOf(panes_.fullScreen));
  layout_.PostPlacements(true);
}

void CMainFrame::LeaveFullScreen() {
  if (panes_.preview) {
    panes_.preview->RenderWindow().setParent(panes_.preview);
    panes_.preview->RenderWindow().show();
    panes_.preview->LayoutChildren();
  }
  if (panes_.timeline && panes_.outerSplitter) {
    // Made a child in one step: a window that loses its window flag before
    // it gets a parent keeps its own native window, and its drawing no
    // longer reaches the screen.
    panes_.timeline->setParent(panes_.outerSplitter, Qt::Widget);
    panes_.outerSplitter->insertWidget(1, panes_.timeline);
    panes_.timeline->show();
  }
  delete panes_.fullScreen.data();
  if (panes_.annotation) panes_.annotation->SetMouseMoveForwardWindow(nullptr);
  layout_.PostPlacements(true);
}

void CMainFrame::OnPopupAltF4() {
  if (panes_.fullScreen)
    LeaveFullScreen();
  else
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
