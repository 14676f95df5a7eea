#pragma once
// The drop target of an operation button: it takes clips dragged inside
// the browser (references this process made, never the same bytes from
// another program) and tells its window that clips were dropped; anything
// else is refused. UI thread only.

#include <QObject>
#include <QPointer>

class QWidget;

class CDragImageDropTarget final : public QObject {
 public:
  explicit CDragImageDropTarget(QObject* parent = nullptr) : QObject(parent) {}

  // Takes drags and drops on host; a drop posts WM_CLIPS_DROPPED_ON_BUTTON
  // to notify when it is set.
  void Register(QWidget* host, QWidget* notify);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> host_;
  QPointer<QWidget> notify_;
};
