#include "JovFilePlayer/frame/controls/CClipDropTarget.h"

#include <sys/stat.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/text/Utf.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr DWORD MK_ALT = 0x0020;

DWORD KeyStateOf(const QDropEvent& event) {
  DWORD state = 0;
  const Qt::MouseButtons buttons = event.buttons();
  if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) state |= MK_ALT;
  return state;
}

bool PathExists(const std::wstring& path) {
  struct stat status {};
  return lstat(platform::WideToUtf8(path).c_str(), &status) == 0;
}

void Answer(QDropEvent& event, BOOL accept) {
  if (accept) {
    event.setDropAction(Qt::CopyAction);
    event.accept();
  } else {
    event.ignore();
  }
}

}  // namespace

DropFileList DroppedPaths(const QMimeData* data) {
  DropFileList list;
  if (!data || !data->hasUrls()) return list;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) list.paths.push_back(url.toLocalFile().toStdWString());
  return list;
}

void CClipDropTarget::SetVetoCallback(VetoCallback callback, void* userData) {
  veto_ = callback;
  userData_ = userData;
}

void CClipDropTarget::Register(QWidget* window) {
  window_ = window;
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

BOOL CClipDropTarget::DecideOnEnter(const QMimeData* data, DWORD keyState, QPoint point) {
  if ((veto_ && !veto_(userData_, data, keyState, point)) || refuse_) return FALSE;
  for (const std::wstring& path : DroppedPaths(data).paths)
    if (PathExists(path)) return TRUE;
  return FALSE;
}

bool CClipDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto& drag = static_cast<QDropEvent&>(*event);
      accept_ = DecideOnEnter(drag.mimeData(), KeyStateOf(drag), drag.position().toPoint());
      Answer(drag, accept_);
      return true;
    }
    case QEvent::DragMove:
      Answer(static_cast<QDropEvent&>(*event), accept_);
      return true;
    case QEvent::Drop: {
      auto& drop = static_cast<QDropEvent&>(*event);
      Answer(drop, accept_);
      DropFileList list = DroppedPaths(drop.mimeData());
      if (accept_ && !list.paths.empty())
        platform::ui::SendMessage(platform::ui::HandleOf(window_), WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
      accept_ = FALSE;
      return true;
    }
    default:
      return false;
  }
}
