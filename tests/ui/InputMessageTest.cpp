/*
 * Hands made-up Qt events to InputMessageOf and checks the Windows message that comes back. Keys
 * carry their transition flags in lParam. Mouse buttons put the held buttons and modifiers in
 * wParam and client coordinates in lParam, while the wheel puts its delta in the high half of
 * wParam and screen coordinates in lParam. An event with no counterpart gives an empty optional.
 * The events are passed in directly, so no event loop has to run.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/ui/InputMessage.h"

using platform::ui::HandleOf;
using platform::ui::InputMessageOf;
using platform::ui::VirtualKeyOf;

namespace {

TEST(InputMessage, KeysBecomeVirtualKeyCodes) {
  struct Case {
    int key;
    UINT virtualKey;
  };
  // Letters and digits have the code of their ASCII character, and the function keys count on from
  // VK_F1, so F12 is VK_F1 + 11. Backtab, which Qt reports for Shift+Tab, becomes plain VK_TAB,
  // and a key without a code gives 0.
  const Case cases[] = {
      {Qt::Key_A, 'A'},
      {Qt::Key_Z, 'Z'},
      {Qt::Key_0, '0'},
      {Qt::Key_9, '9'},
      {Qt::Key_F1, VK_F1},
      {Qt::Key_F12, VK_F1 + 11},
      {Qt::Key_Return, VK_RETURN},
      {Qt::Key_Enter, VK_RETURN},
      {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Delete, VK_DELETE},
      {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_Control, VK_CONTROL},
      {Qt::Key_Alt, VK_MENU},
      {Qt::Key_Eacute, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.key), c.virtualKey) << c.key;
}

TEST(InputMessage, KeyMessagesCarryTheirTransitionAndAltTheSystemVariant) {
  QWidget widget;
  struct Case {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    UINT message;
    LPARAM flags;
  };
  // Bit 30 says the key was already down and bit 31 that it is being released, so a release sets
  // both. The 1 in the cases below is the repeat count in the low 16 bits.
  constexpr LPARAM kPrevious = LPARAM{1} << 30;
  constexpr LPARAM kReleased = LPARAM{1} << 31;
  // The release of Alt itself has no modifier set, so the system variant must follow from the key
  // as well as from the modifier.
  const Case cases[] = {
      {"press", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false, WM_KEYDOWN, 1},
      {"repeat", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true, WM_KEYDOWN, 1 | kPrevious},
      {"release", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, false, WM_KEYUP, 1 | kPrevious | kReleased},
      {"alt held", QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, false, WM_SYSKEYDOWN, 1},
      {"alt itself", QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, false, WM_SYSKEYUP, 1 | kPrevious | kReleased},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
    const std::optional<MSG> message = InputMessageOf(widget, event);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->hwnd, HandleOf(&widget));
    EXPECT_EQ(message->message, c.message);
    EXPECT_EQ(message->lParam, c.flags);
  }
}

TEST(InputMessage, MouseButtonsCarryTheirFlagsAndSignedClientCoordinates) {
  QWidget widget;
  // The first point is local to the widget and the second is global; they come back in lParam and
  // pt. The left button is held as well, which shows that the message follows the button that was
  // clicked and wParam all that are down.
  const QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(-3, 12), QPointF(97, 212), Qt::RightButton,
                                Qt::RightButton | Qt::LeftButton, Qt::ControlModifier);
  const std::optional<MSG> message = InputMessageOf(widget, doubleClick);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->message, WM_RBUTTONDBLCLK);
  EXPECT_EQ(message->wParam, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
  // -3 is stored as 0xFFFD, which the mask alone would read as 65533; the cast to 16 signed bits
  // restores it.
  EXPECT_EQ(static_cast<std::int16_t>(message->lParam & 0xFFFF), -3);
  EXPECT_EQ(static_cast<std::int16_t>((message->lParam >> 16) & 0xFFFF), 12);
  EXPECT_EQ(message->pt, (POINT{97, 212}));

  const QMouseEvent back(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::BackButton, Qt::BackButton,
                         Qt::NoModifier);
  EXPECT_FALSE(InputMessageOf(widget, back)) << "a button Windows has no message for here";
}

TEST(InputMessage, TheWheelCarriesItsSignedDeltaAndScreenPosition) {
  QWidget widget;
  struct Case {
    QPoint angle;
    UINT message;
    int delta;
  };
  const Case cases[] = {{QPoint(0, -120), WM_MOUSEWHEEL, -120},
                        {QPoint(0, 240), WM_MOUSEWHEEL, 240},
                        {QPoint(120, 0), WM_MOUSEHWHEEL, 120}};
  for (const Case& c : cases) {
    // The pixel delta is left null, so the wheel's delta has to come from the angle, where 120 is
    // one notch of a common wheel.
    const QWheelEvent wheel(QPointF(5, 6), QPointF(305, 406), QPoint(), c.angle, Qt::NoButton, Qt::ShiftModifier,
                            Qt::NoScrollPhase, false);
    const std::optional<MSG> message = InputMessageOf(widget, wheel);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, c.message);
    // -120 sits in the high half as 0xFF88, so the cast is needed to get the sign back.
    EXPECT_EQ(static_cast<std::int16_t>(message->wParam >> 16), c.delta);
    EXPECT_EQ(message->wParam & 0xFFFF, MK_SHIFT);
    // Here lParam packs the global point, x in the low 16 bits and y in the next 16, not the local
    // point (5, 6).
    EXPECT_EQ(message->lParam, LPARAM{305 | (406 << 16)});
  }
}

TEST(InputMessage, OtherEventsAreNoInput) {
  QWidget widget;
  EXPECT_FALSE(InputMessageOf(widget, QEvent(QEvent::Paint)));
}

}  // namespace
