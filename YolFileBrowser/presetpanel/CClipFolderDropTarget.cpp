/*
 * Filters the drag events of one host widget and turns an accepted drop into a WM_DROPFILES
 * message to that host. The decision is made once, when the drag enters, from two queries sent to
 * the host and a look at the paths; moves and the drop itself reuse it through decided_. Register
 * must run first, since the filter ignores events of other objects.
 */
#include "YolFileBrowser/presetpanel/CClipFolderDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>

#include "YolFileBrowser/document/ClipTransfer.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "common/files/NetworkPaths.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"

namespace {

bool IsFolder(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(platform::WideToUtf8(path)), error);
}

// A path on a mounted share counts in its UNC form; a UNC path or a folder
// can become a preset.
bool CanBecomePreset(const std::wstring& dropped) {
  // The UNC test comes first, so IsFolder, which reads the disk, runs only for other paths.
  const std::wstring path = IsRemoteDrivePath(dropped) ? GetUncPath(dropped) : dropped;
  return IsUncPath(path) || IsFolder(path);
}

void Answer(QDropEvent& event, Qt::DropAction action) {
  // The action is set before a plain accept(); acceptProposedAction() would replace it with the
  // source's proposal, which may be a move.
  event.setDropAction(action);
  if (action == Qt::IgnoreAction)
    event.ignore();
  else
    event.accept();
}

}  // namespace

DropFileList DroppedPaths(const QMimeData* data) {
  DropFileList list;
  if (!data || !data->hasUrls()) return list;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) list.paths.push_back(url.toLocalFile().toStdWString());
  return list;
}

void CClipFolderDropTarget::Register(QWidget* host) {
  host_ = host;
  host->setAcceptDrops(true);
  host->installEventFilter(this);
}

Qt::DropAction CClipFolderDropTarget::DecideOnEnter(const QMimeData* data) {
  const HWND host = platform::ui::HandleOf(host_);
  // Clip references never become presets, whatever the host says.
  if (platform::ui::SendMessage(host, WM_QUERY_CLIP_DRAGGING, 0, 0) != 0 || !ClipsOfDrop(data).empty())
    return Qt::IgnoreAction;
  if (platform::ui::SendMessage(host, WM_QUERY_FOLDER_DROP, 0, 0) == 0) return Qt::IgnoreAction;
  // One suitable path is enough: a folder dragged together with a plain file is accepted, and the
  // drop then delivers both paths.
  for (const std::wstring& path : DroppedPaths(data).paths)
    if (CanBecomePreset(path)) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

bool CClipFolderDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != host_) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDropEvent*>(event);
      decided_ = DecideOnEnter(drag->mimeData());
      Answer(*drag, decided_);
      return true;
    }
    case QEvent::DragMove:
      Answer(*static_cast<QDropEvent*>(event), decided_);
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (decided_ == Qt::IgnoreAction) {
        drop->ignore();
        return true;
      }
      // The list is a local whose address travels in the message, so it has to be sent and not
      // posted: the host is done with it before it goes out of scope.
      DropFileList list = DroppedPaths(drop->mimeData());
      Answer(*drop, decided_);
      if (!list.paths.empty())
        platform::ui::SendMessage(platform::ui::HandleOf(host_), WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
      return true;
    }
    default:
      return false;
  }
}
