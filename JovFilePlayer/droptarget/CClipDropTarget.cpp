/*
 * Installs itself as event filter on its owner, which is also its QObject parent, and answers the
 * drag events in the owner's place. Acceptance is worked out anew at each enter, move and drop, so
 * a change of the refuse flag or of the owner's check takes effect in the middle of a drag.
 */
#include "JovFilePlayer/droptarget/CClipDropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

CClipDropTarget::CClipDropTarget(QWidget& owner, AcceptCheck accept, DropHandler drop)
    : QObject(&owner), accept_(std::move(accept)), drop_(std::move(drop)) {
  owner.setAcceptDrops(true);
  owner.installEventFilter(this);
}

// While refuseAll_ is set the owner's check is not called; an empty check allows the drop.
bool CClipDropTarget::Accepts() const { return !refuseAll_ && (!accept_ || accept_()); }

bool CClipDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (Accepts() && drag->mimeData() && drag->mimeData()->hasUrls())
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!Accepts() || !drop->mimeData()) {
        drop->ignore();
        return true;
      }
      std::vector<std::wstring> paths;
      // URLs that are not local files are left out, so the handler can get fewer paths than were
      // dragged, or none.
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
      drop->acceptProposedAction();
      if (drop_) drop_(paths);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}
