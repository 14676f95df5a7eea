/*
 * Tests that a window timer reaches its window as WM_TIMER messages, and that killing it, setting
 * it again or destroying the window stops the old ticks. Ticks arrive only while qWaitFor or qWait
 * processes events, so the log stands still between other statements.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "platform/ui/Timers.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"

using platform::ui::KillTimer;
using platform::ui::SetTimer;

namespace {

std::size_t Ticks(const std::vector<RecordedMessage>& log, UINT_PTR id) {
  std::size_t ticks = 0;
  // WM_TIMER carries the timer's id in wParam; each comparison adds one or zero.
  for (const RecordedMessage& m : log) ticks += m.message == WM_TIMER && m.wParam == id;
  return ticks;
}

TEST(WindowTimer, TicksReachTheWindowWithTheirIdUntilKilled) {
  std::vector<RecordedMessage> log;
  MessageRecorder window(log);
  ASSERT_EQ(SetTimer(window.Handle(), 3, 10), 3U);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ticks(log, 3) >= 3; }, kWaitCapMs));

  EXPECT_TRUE(KillTimer(window.Handle(), 3));
  const std::size_t ticks = log.size();
  // Room for about ten more ticks of 10 ms if the kill had not worked.
  QTest::qWait(100);
  EXPECT_EQ(log.size(), ticks);
  EXPECT_FALSE(KillTimer(window.Handle(), 3));
}

// Kills its timer from the tick, as windows usually do.
class OneShotWindow : public MessageRecorder {
 public:
  using MessageRecorder::MessageRecorder;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Runs before the base class logs the tick, so a log with an entry means that killed is set.
    if (message == WM_TIMER) killed = KillTimer(Handle(), wParam);
    return MessageRecorder::OnMessage(message, wParam, lParam);
  }
  BOOL killed = FALSE;
};

TEST(WindowTimer, MayBeKilledFromItsOwnTickAndSetAgain) {
  std::vector<RecordedMessage> log;
  OneShotWindow window(log);
  SetTimer(window.Handle(), 100, 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.empty(); }, kWaitCapMs));
  EXPECT_TRUE(window.killed);
  QTest::qWait(100);
  EXPECT_EQ(Ticks(log, 100), 1U);

  SetTimer(window.Handle(), 100, 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ticks(log, 100) == 2; }, kWaitCapMs)) << "a killed id can be set again";
}

TEST(WindowTimer, SettingARunningIdRestartsItWithTheNewPeriod) {
  std::vector<RecordedMessage> log;
  MessageRecorder window(log);
  SetTimer(window.Handle(), 5, 10);
  // The new period is an hour, so a tick within the 200 ms below could only come from the first
  // setting.
  SetTimer(window.Handle(), 5, 3600 * 1000);
  QTest::qWait(200);
  EXPECT_EQ(Ticks(log, 5), 0U) << "the first period no longer runs";
}

TEST(WindowTimer, EndsWithItsWindow) {
  std::vector<RecordedMessage> log;
  auto window = std::make_unique<MessageRecorder>(log);
  const HWND handle = window->Handle();
  SetTimer(handle, 1, 10);
  // Nothing has processed events since the timer was set, so no tick can be in the log yet.
  window.reset();
  QTest::qWait(50);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(SetTimer(handle, 1, 10), 0U);
  EXPECT_FALSE(KillTimer(handle, 1));
}

}  // namespace
