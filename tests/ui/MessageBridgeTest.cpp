/*
 * Tests window handles and the messages posted or sent to widgets through them. The test's own
 * thread is the UI thread: a posted message arrives only when a test processes events, through
 * qWaitFor or sendPostedEvents, while worker threads post and send from outside. MessageRecorder
 * windows write what they get to a log that the test owns and that outlives them, so it can still
 * be read when the window is gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/ui/MessageBridge.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"

using platform::ui::HandleOf;
using platform::ui::IsWindow;
using platform::ui::PostMessage;
using platform::ui::SendMessage;
using platform::ui::WidgetOf;

namespace {

constexpr UINT kMessage = WM_APP + 7;
TEST(WindowHandle, NamesItsWidgetUntilTheWidgetIsGone) {
  auto first = std::make_unique<QWidget>();
  const HWND handle = HandleOf(first.get());
  EXPECT_EQ(HandleOf(first.get()), handle);
  EXPECT_EQ(WidgetOf(handle), first.get());
  EXPECT_EQ(HandleOf(nullptr), nullptr);

  first.reset();
  // Made after the first widget is freed, so it may land at the same address; the handles must
  // differ even then.
  auto second = std::make_unique<QWidget>();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(WidgetOf(handle), nullptr);
  EXPECT_NE(HandleOf(second.get()), handle) << "a handle value is never given to a newer widget";
}

TEST(PostMessage, TenThousandFromAWorkerArriveInOrderOnTheUiThread) {
  std::vector<RecordedMessage> log;
  MessageRecorder window(log);
  const HWND handle = window.Handle();
  constexpr WPARAM kCount = 10000;

  std::thread worker([handle] {
    // The lParam is the negated wParam, so a mixed-up pair shows as well as a wrong order.
    for (WPARAM i = 0; i < kCount; ++i) EXPECT_TRUE(PostMessage(handle, kMessage, i, -static_cast<LPARAM>(i)));
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == kCount; }, kWaitCapMs));
  worker.join();

  for (std::size_t i = 0; i < log.size(); ++i) {
    ASSERT_EQ(log[i].wParam, i);
    ASSERT_EQ(log[i].lParam, -static_cast<LPARAM>(i));
    ASSERT_EQ(log[i].message, kMessage);
    ASSERT_EQ(log[i].thread, std::this_thread::get_id());
  }
}

TEST(PostMessage, MessagesForADestroyedWindowAreDropped) {
  std::vector<RecordedMessage> log;
  auto gone = std::make_unique<MessageRecorder>(log);
  const HWND goneHandle = gone->Handle();
  for (WPARAM i = 0; i < 100; ++i) ASSERT_TRUE(PostMessage(goneHandle, kMessage, i, 0));
  gone.reset();
  // A window made afterwards may sit at the same address; it still gets nothing.
  MessageRecorder newer(log);
  newer.Handle();

  // The hundred posts were accepted while the window lived, but no events have been processed
  // since, so they are still undelivered here.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(PostMessage(goneHandle, kMessage, 0, 0));
}

TEST(PostMessage, AWindowDestroyedWhileAWorkerPostsGetsAnUnbrokenPrefix) {
  std::vector<RecordedMessage> log;
  auto window = std::make_unique<MessageRecorder>(log);
  const HWND handle = window->Handle();
  std::atomic<WPARAM> posted{0};

  // The count rises only after an accepted post, and the refusal that follows the window's end is
  // what stops the worker.
  std::thread worker([&] {
    while (PostMessage(handle, kMessage, posted.load(), 0)) ++posted;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 1000; }, kWaitCapMs));
  window.reset();
  worker.join();
  QCoreApplication::sendPostedEvents();

  // A message may arrive before the worker has counted it, so the two are compared only after the
  // join. With 1200 accepted posts, 1200 entries pass and 1201 fail.
  ASSERT_LT(log.size(), posted.load() + 1);
  for (std::size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i].wParam, i);
}

TEST(PostMessage, AWidgetThatTakesNoMessagesIgnoresThem) {
  QWidget plain;
  EXPECT_TRUE(PostMessage(HandleOf(&plain), kMessage, 1, 2));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(SendMessage(HandleOf(&plain), kMessage, 1, 2), 0);
}

TEST(SendMessage, OnTheUiThreadCallsTheWindowAtOnce) {
  std::vector<RecordedMessage> log;
  MessageRecorder window(log);
  window.SetAnswer(42);
  EXPECT_EQ(SendMessage(window.Handle(), kMessage, 3, 4), 42);
  // No events were processed since the send, so the entry must have been made inside the call.
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0].wParam, 3U);
}

TEST(SendMessage, FromAWorkerWaitsForTheUiThreadToAnswer) {
  std::vector<RecordedMessage> log;
  MessageRecorder window(log);
  window.SetAnswer(-5);
  const HWND handle = window.Handle();
  std::atomic<bool> done{false};
  LRESULT answer = 0;

  std::thread worker([&] {
    answer = SendMessage(handle, kMessage, 9, 0);
    done = true;
  });
  // This wait processes the events that the worker's send depends on; joining first would block
  // both threads.
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitCapMs));
  worker.join();

  EXPECT_EQ(answer, -5);
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0].thread, std::this_thread::get_id());
}

TEST(SendMessage, ToAGoneWindowAnswersZeroWithoutWaiting) {
  std::vector<RecordedMessage> log;
  auto window = std::make_unique<MessageRecorder>(log);
  const HWND handle = window->Handle();
  window.reset();

  // Starts at -1 so that the zero expected below must come from the send.
  LRESULT answer = -1;
  std::thread worker([&] { answer = SendMessage(handle, kMessage, 0, 0); });
  worker.join();  // no event loop runs here: a send that waited would hang
  EXPECT_EQ(answer, 0);
}

}  // namespace
