#pragma once
// The folder drop target of the preset panel and the content window: it
// takes folders (and paths on network shares) dragged from anywhere, but
// only while no clip drag of the browser runs and while its host allows
// folder drops. The host is asked by sent messages and receives the drop
// as WM_DROPFILES. UI thread only.

#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

class QWidget;
class QMimeData;

// The paths of a drop, in the order the drag carried them, unchanged.
struct DropFileList {
  std::vector<std::wstring> paths;
};

// The local paths a drag carries as file URLs.
DropFileList DroppedPaths(const QMimeData* data);

class CClipFolderDropTarget final : public QObject {
 public:
  explicit CClipFolderDropTarget(QObject* parent = nullptr) : QObject(parent) {}

  void Register(QWidget* host);
  // The effect decided when the drag entered.
  Qt::DropAction DecidedAction() const { return decided_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Qt::DropAction DecideOnEnter(const QMimeData* data);

  QPointer<QWidget> host_;
  Qt::DropAction decided_ = Qt::IgnoreAction;
};
