/*
 * Queues a single call of the work on the owner's event loop and drops requests while it waits.
 */
#include "JovFilePlayer/frame/mainframe/CoalescedTask.h"

#include <QMetaObject>
#include <utility>

CoalescedTask::CoalescedTask(QObject* owner, std::function<void()> work) : owner_(owner), work_(std::move(work)) {}

void CoalescedTask::Request() {
  if (pending_ || !owner_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      owner_.data(),
      [this] {
        // Cleared before the work runs, so a request made from inside the work queues another run.
        pending_ = false;
        work_();
      },
      Qt::QueuedConnection);
}
