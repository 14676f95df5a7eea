/*
 * Answers the drag events of one widget by looking at the dragged data itself, with no state kept
 * between events. Enter, move and drop each repeat the same test, and an accepted drop ends in a
 * message to the notify window. That message carries no clips, only the fact that some were
 * dropped.
 */
#include "YolFileBrowser/presetpanel/CDragImageDropTarget.h"

#include <QDropEvent>
#include <QWidget>

#include "YolFileBrowser/document/ClipTransfer.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "platform/ui/MessageBridge.h"

namespace {

bool CarriesOwnClips(const QDropEvent& event) { return !ClipsOfDrop(event.mimeData()).empty(); }

}  // namespace

void CDragImageDropTarget::Register(QWidget* host, QWidget* notify) {
  host_ = host;
  notify_ = notify;
  host->setAcceptDrops(true);
  host->installEventFilter(this);
}

bool CDragImageDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != host_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (CarriesOwnClips(*drag)) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->setDropAction(Qt::IgnoreAction);
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!CarriesOwnClips(*drop)) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Posting lets the drop event finish before the window reacts; the QPointer is null if that
      // window has been destroyed meanwhile.
      if (notify_) platform::ui::PostMessage(platform::ui::HandleOf(notify_), WM_CLIPS_DROPPED_ON_BUTTON, 0, 0);
      return true;
    }
    default:
      return false;
  }
}
