/*
 * Tests the message loop's input filter, its idle pass and its quit code. The InputWindow fixture
 * builds real widgets and a filter that records into the fixture's vectors; QTest then simulates
 * keys and clicks, and the tests compare the record with what the widgets did. A loop's filter and
 * idle function are expected to work from its construction on: only the last test calls Run, the
 * others let Qt process the events while the loop object exists.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/MessageLoop.h"
#include "support/WaitFor.h"

using platform::ui::HandleOf;
using platform::ui::MessageLoop;

namespace {

// A window with a line edit that has the keyboard focus, a button, and a
// plain child that takes the focus but ignores keys and clicks.
class InputWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    edit_ = new QLineEdit(&window_);
    button_ = new QPushButton(QStringLiteral("Press"), &window_);
    plain_ = new QWidget(&window_);
    plain_->setFocusPolicy(Qt::StrongFocus);
    plain_->setMinimumSize(40, 40);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    layout->addWidget(plain_);
    window_.show();
    window_.activateWindow();
    // QApplication reports a focus widget only for an active window, so the activation has to be
    // awaited before the focus is set and checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    edit_->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit_);
  }

  // A loop whose filter records each message and consumes it when told to.
  MessageLoop FilteringLoop(bool consume) {
    // The filter captures the fixture and writes to its members, so the loop must not outlive the
    // test. The empty second argument leaves the loop without an idle function.
    return MessageLoop(
        [this, consume](MSG* message) {
          seen_.push_back(*message);
          editTextWhenSeen_.push_back(edit_->text());
          return consume ? TRUE : FALSE;
        },
        {});
  }

  std::vector<MSG> Seen(UINT message) const {
    std::vector<MSG> matching;
    for (const MSG& m : seen_) {
      if (m.message == message) matching.push_back(m);
    }
    return matching;
  }

  QWidget window_;
  QLineEdit* edit_ = nullptr;
  QPushButton* button_ = nullptr;
  QWidget* plain_ = nullptr;
  std::vector<MSG> seen_;
  // The line edit's text at the moment each message passed the filter, pushed together with the
  // entry in seen_. A test that reads it clears both vectors first, so that the indexes match.
  std::vector<QString> editTextWhenSeen_;
};

TEST_F(InputWindow, TheFilterSeesAKeyBeforeTheFocusedWidgetAndMayConsumeIt) {
  for (const bool consume : {false, true}) {
    SCOPED_TRACE(consume ? "consumed" : "passed on");
    edit_->clear();
    seen_.clear();
    editTextWhenSeen_.clear();
    MessageLoop loop = FilteringLoop(consume);

    QTest::keyClick(edit_, Qt::Key_A);

    const std::vector<MSG> downs = Seen(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1U);
    EXPECT_EQ(downs[0].hwnd, HandleOf(edit_));
    EXPECT_EQ(downs[0].wParam, WPARAM{'A'});
    // The first entry belongs to the key press; had the line edit handled the key first, it would
    // hold "a" already.
    EXPECT_EQ(editTextWhenSeen_.front(), QString()) << "the filter runs before the widget";
    EXPECT_EQ(Seen(WM_KEYUP).size(), 1U);
    EXPECT_EQ(edit_->text(), consume ? QString() : QStringLiteral("a"));
  }
}

TEST_F(InputWindow, AConsumedKeyStartsNoShortcut) {
  int triggered = 0;
  QAction action(&window_);
  action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  window_.addAction(&action);
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });

  for (const bool consume : {true, false}) {
    SCOPED_TRACE(consume ? "consumed" : "passed on");
    seen_.clear();
    triggered = 0;
    MessageLoop loop = FilteringLoop(consume);

    QTest::keyClick(edit_, Qt::Key_K, Qt::ControlModifier);

    EXPECT_EQ(triggered, consume ? 0 : 1);
    // With a modifier, keyClick presses Control itself before K, so two key-down messages are due.
    // The consumed round gets the same two, although the action does not trigger.
    std::vector<WPARAM> keys;
    for (const MSG& down : Seen(WM_KEYDOWN)) keys.push_back(down.wParam);
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_CONTROL, 'K'})) << "one message a press, shortcut or not";
  }
}

TEST_F(InputWindow, AKeyPassedUpToParentsIsFilteredOnce) {
  plain_->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), plain_);
  MessageLoop loop = FilteringLoop(false);

  QTest::keyClick(plain_, Qt::Key_Delete);

  // The plain widget ignores the key, so Qt offers it to the parent window next. The filter must
  // not report that second delivery, and the one message names the widget that got the key first.
  const std::vector<MSG> downs = Seen(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 1U);
  EXPECT_EQ(downs[0].hwnd, HandleOf(plain_));
  EXPECT_EQ(downs[0].wParam, WPARAM{VK_DELETE});
}

TEST_F(InputWindow, TheFilterSeesMouseButtonsInClientCoordinatesAndMayConsumeThem) {
  for (const bool consume : {false, true}) {
    SCOPED_TRACE(consume ? "consumed" : "passed on");
    seen_.clear();
    int clicked = 0;
    // The button lives through both rounds but the lambda refers to this round's counter, so the
    // connection is cut again before the counter goes out of scope.
    const auto connection = QObject::connect(button_, &QPushButton::clicked, [&] { ++clicked; });
    MessageLoop loop = FilteringLoop(consume);

    QTest::mouseClick(button_, Qt::LeftButton, Qt::NoModifier, QPoint(7, 5));

    const std::vector<MSG> downs = Seen(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1U);
    EXPECT_EQ(downs[0].hwnd, HandleOf(button_));
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
    // The low word holds x and the high word y, relative to the button: 7 and 5 pack to 327687.
    // The pt field has the same point in screen coordinates.
    EXPECT_EQ(downs[0].lParam, LPARAM{7 | (5 << 16)});
    const QPoint global = button_->mapToGlobal(QPoint(7, 5));
    EXPECT_EQ(downs[0].pt, (POINT{global.x(), global.y()}));
    EXPECT_EQ(Seen(WM_LBUTTONUP).size(), 1U);
    EXPECT_EQ(clicked, consume ? 0 : 1);
    QObject::disconnect(connection);
  }
}

TEST_F(InputWindow, AClickPassedUpToParentsIsFilteredOnce) {
  MessageLoop loop = FilteringLoop(false);
  QTest::mousePress(plain_, Qt::LeftButton);
  QTest::mouseRelease(plain_, Qt::LeftButton);
  ASSERT_EQ(Seen(WM_LBUTTONDOWN).size(), 1U);
  EXPECT_EQ(Seen(WM_LBUTTONDOWN)[0].hwnd, HandleOf(plain_));
}

// Counts its events and, while the chain lasts, posts the next one from the
// handler, so that new events keep arriving while earlier ones run.
class Chain : public QObject {
 public:
  // The length counts the first event too, which the test posts itself: with 200, the handler
  // posts 199 more and the last event posts none.
  explicit Chain(int length) : remaining_(length) {}
  int delivered = 0;

  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++delivered;
    if (--remaining_ > 0) QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    return true;
  }

 private:
  int remaining_;
};

TEST(IdlePass, RunsWhenTheQueueHasEmptiedAndNotWhileEventsWait) {
  constexpr int kChained = 200;
  constexpr int kBatch = 50;
  Chain chain(kChained);
  QObject batch;
  QEventLoop events;
  std::vector<int> deliveredAtIdle;
  MessageLoop loop({}, [&] {
    deliveredAtIdle.push_back(chain.delivered);
    // Only a pass that finds the chain complete ends the event loop; an earlier one is recorded
    // and fails the check at the end.
    if (chain.delivered == kChained) events.quit();
  });

  QCoreApplication::postEvent(&chain, new QEvent(QEvent::User));
  // These events do nothing but wait in the queue beside the chain. All are posted before exec
  // starts, so no idle pass is due until the chain has run out.
  for (int i = 0; i < kBatch; ++i) QCoreApplication::postEvent(&batch, new QEvent(QEvent::User));
  // A fallback: if no pass ever finds the chain complete, the event loop still ends and a check
  // below fails instead of the test hanging.
  QTimer::singleShot(kWaitCapMs, &events, &QEventLoop::quit);
  events.exec();

  ASSERT_FALSE(deliveredAtIdle.empty());
  for (const int delivered : deliveredAtIdle) EXPECT_EQ(delivered, kChained) << "an idle pass ran while events waited";
}

TEST(IdlePass, RunsOncePerIdlePeriodEvenWhenItMakesEventsItself) {
  QWidget window;
  int passes = 0;
  MessageLoop loop({}, [&] {
    ++passes;
    window.setWindowTitle(QString::number(passes));  // sends events of its own
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return passes > 0; }, kWaitCapMs));

  // An idle pass that started the next one would run on every other turn;
  // a stray timer of the test run may start a few.
  const int before = passes;
  // If each pass led to the next, these hundred turns would bring about fifty passes, far above
  // the limit of ten.
  for (int i = 0; i < 100; ++i) QCoreApplication::processEvents();
  EXPECT_LT(passes - before, 10);

  const int beforeEvent = passes;
  QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
  for (int i = 0; i < 100; ++i) QCoreApplication::processEvents();
  EXPECT_GT(passes, beforeEvent) << "a new event starts a new idle period";
}

TEST(MessageLoop, RunsUntilTheQuitMessageAndReturnsItsCode) {
  int passes = 0;
  MessageLoop loop({}, [&] {
    // Only the first pass posts the quit message, so further passes before Run returns do not post
    // another.
    if (++passes == 1) platform::ui::PostQuitMessage(7);
  });
  EXPECT_EQ(loop.Run(), 7);
  EXPECT_GE(passes, 1);
}

}  // namespace
