// Work asked for by a burst of queued requests runs once, after what was
// queued before it, and again for a request after it ran.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <vector>

#include "JovFilePlayer/frame/mainframe/CoalescedTask.h"

namespace {

TEST(CoalescedTaskTest, ABurstOfRequestsRunsTheWorkOnceBehindWhatWasQueuedAndALaterRequestRunsItAgain) {
  QObject owner;
  std::vector<int> order;
  CoalescedTask task(&owner, [&] { order.push_back(0); });
  QMetaObject::invokeMethod(
      &owner, [&] { order.push_back(1); }, Qt::QueuedConnection);
  for (int i = 0; i < 5; ++i) {
    task.Request();
    QMetaObject::invokeMethod(
        &owner, [&] { order.push_back(2); }, Qt::QueuedConnection);
  }
  EXPECT_TRUE(task.Pending());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 2, 2, 2, 2}));
  EXPECT_FALSE(task.Pending());
  task.Request();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(order.back(), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), 0), 2);
}

TEST(CoalescedTaskTest, WorkQueuedForAnOwnerThatIsGoneNeverRuns) {
  int runs = 0;
  auto owner = std::make_unique<QObject>();
  CoalescedTask task(owner.get(), [&] { ++runs; });
  task.Request();
  owner.reset();
  QCoreApplication::sendPostedEvents();
  task.Request();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(runs, 0);
}

}  // namespace
