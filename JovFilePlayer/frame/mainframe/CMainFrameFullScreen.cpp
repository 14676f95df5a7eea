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

CFullScreenWnd* CMainFrame::FullScreenWnd() const { return fullScreenWnd_; }

void CMainFrame::OnToggleFullScreen() {
  if (HeldDialog()) return;
  if (fullScreenWnd_)
    LeaveFullScreen();
  else
    EnterFullScreen();
}

void CMainFrame::EnterFullScreen() {
  if (!previewWnd_ || !timelineWnd_) return;
  fullScreenWnd_ =
      new CFullScreenWnd(&previewWnd_->RenderWindow(), timelineWnd_, settings_.Get(), accelerator_.Get(), this);
  fullScreenWnd_->showFullScreen();
  if (annotationWnd_) annotationWnd_->SetMouseMoveForwardWindow(platform::ui::HandleOf(fullScreenWnd_));
  PostPlacements(true);
}

void CMainFrame::LeaveFullScreen() {
  if (previewWnd_) {
    previewWnd_->RenderWindow().setParent(previewWnd_);
    previewWnd_->RenderWindow().show();
    previewWnd_->LayoutChildren();
  }
  if (timelineWnd_ && outerSplitter_) {
    // Made a child in one step: a window that loses its window flag before
    // it gets a parent keeps its own native window, and its drawing no
    // longer reaches the screen.
    timelineWnd_->setParent(outerSplitter_, Qt::Widget);
    outerSplitter_->insertWidget(1, timelineWnd_);
    timelineWnd_->show();
  }
  delete fullScreenWnd_.data();
  if (annotationWnd_) annotationWnd_->SetMouseMoveForwardWindow(nullptr);
  PostPlacements(true);
}

void CMainFrame::OnPopupAltF4() {
  if (fullScreenWnd_)
    LeaveFullScreen();
  else
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
