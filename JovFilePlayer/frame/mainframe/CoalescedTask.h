#pragma once
// A piece of UI work that many requests ask for but that needs doing only
// once for all the requests already queued: the first request queues the
// work behind whatever is queued now, and every further request before it
// runs is taken as already answered. UI thread only.

#include <QObject>
#include <QPointer>
#include <functional>

class CoalescedTask {
 public:
  // The work runs in the context of owner and never after owner is gone.
  CoalescedTask(QObject* owner, std::function<void()> work);

  void Request();
  bool Pending() const { return pending_; }

 private:
  QPointer<QObject> owner_;
  std::function<void()> work_;
  bool pending_ = false;
};
