// The time-code edit driven as a user does: typing, Return, the arrows, the
// wheel and clicks on its fields.

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "JovFilePlayer/timeline/timecodeedit/CTimeCodeEdit.h"
#include "platform/ui/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// Puts the edit inside a recording parent window, so a test can check both the text and the
// messages the edit sends. Tests call Configure first, then type or use Normalised to reach the
// formatted state that the arrows, wheel and clicks work in.
class CTimeCodeEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(220, 60);
    edit_ = new CTimeCodeEdit(&parent_);
    edit_->setGeometry(10, 10, 200, 28);
    parent_.show();
    // The window must be on screen before the edit can take the focus. If this fails, GoogleTest
    // skips the test's body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
    edit_->setFocus();
  }
  // The default rate counts 30 frames to a second, which the expected texts rely on.
  void Configure(bool showFrames, bool dropFrame, INT numerator = 30000, INT denominator = 1001) {
    edit_->SetFrameRate(numerator, denominator);
    edit_->SetShowFrames(showFrames);
    edit_->SetDropFrame(dropFrame);
  }
  // Types the text and presses Return: the normalised time code.
  QString Normalised(const char* typed) {
    QTest::keyClicks(edit_, typed);
    QTest::keyClick(edit_, Qt::Key_Return);
    return edit_->text();
  }
  void Key(Qt::Key key) { QTest::keyClick(edit_, key); }
  void Wheel(int delta) {
    // The vertical angle delta carries the step; 120 is one notch of a usual wheel. sendEvent
    // returns after the edit has handled it, so the text can be checked at once.
    QWheelEvent event(QPointF(20, 10), edit_->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit_, &event);
  }
  // The middle of a field's two digits, found through the edit's own caret
  // positions.
  QPoint MiddleOfField(int field) const {
    const int y = edit_->height() / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < edit_->width(); ++x) {
      // Fields start at 0, 3, 6 and 9, so field * 3 + 1 is the caret position between a field's
      // two digits. The x values that map to it form a stretch around that gap, whose middle is
      // returned.
      if (edit_->cursorPositionAt(QPoint(x, y)) == field * 3 + 1) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {(first + last) / 2, y};
  }

  // Declared before parent_, which records into it, so it is built first and destroyed last.
  std::vector<RecordedMessage> messages_;
  MessageRecorder parent_{messages_};
  // Owned by parent_ as its Qt child and deleted with it.
  CTimeCodeEdit* edit_ = nullptr;
};

// Digits are grouped in pairs from the right, so each new one moves the separators: "12:34"
// becomes "1:23:45". With drop-frame the ";" stands before the last pair, whatever the length. The
// caret must stay at the end, where the next digit goes.
TEST_F(CTimeCodeEditTest, TypedDigitsAreShownInDisplayFormAsTheyCome) {
  const struct {
    bool dropFrame;
    std::vector<const char*> shown;
  } cases[] = {
      {false, {"1", "12", "1:23", "12:34", "1:23:45"}},
      {true, {"1", "12", "1;23", "12;34", "1:23;45"}},
  };
  for (const auto& c : cases) {
    edit_->clear();
    Configure(true, c.dropFrame);
    const char digits[] = "12345";
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      QTest::keyClick(edit_, digits[i]);
      EXPECT_EQ(edit_->text(), QString::fromLatin1(c.shown[i])) << "drop-frame " << c.dropFrame;
      EXPECT_EQ(edit_->cursorPosition(), edit_->text().size());
    }
  }
}

// Typed separators are ignored, since the edit sets its own. Backspace takes the last digit and
// regroups the rest, 12:34 to 1:23. Of "456789" only the digits up to 8 fit after 123.
TEST_F(CTimeCodeEditTest, OnlyDigitsAndBackspaceType) {
  Configure(true, false);
  QTest::keyClicks(edit_, "1a2:3;-4 ");
  EXPECT_EQ(edit_->text(), QStringLiteral("12:34"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(edit_->text(), QStringLiteral("1:23"));
  QTest::keyClicks(edit_, "456789");
  EXPECT_EQ(edit_->text(), QStringLiteral("12:34:56:78")) << "eight digits at most";
  // Delete, Home and pasting must all leave the text alone, whatever the clipboard holds.
  Key(Qt::Key_Delete);
  Key(Qt::Key_Home);
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit_->text(), QStringLiteral("12:34:56:78"));
  EXPECT_FALSE(edit_->IsFormatted());
}

// The typed fields become a frame count and that count becomes the text. 00:01:00 drop-frame
// counts as 1800 - 2 = 1798 frames, which reads 00:00:59;28. Without a frame field the same minute
// must stay 00:01:00 and not fall back a second. Values past two-digit hours stop at the last
// frame of hour 99.
TEST_F(CTimeCodeEditTest, ReturnNormalisesThroughTheFrameCountAndTellsTheParent) {
  const struct {
    const char* typed;
    bool showFrames, dropFrame;
    const char* shown;
  } cases[] = {
      // 78 frames are two seconds and 18 frames.
      {"12345678", true, true, "12:34:58;18"},
      {"12345678", true, false, "12:34:58:18"},
      {"12345608", true, true, "12:34:56;08"},
      // A dropped frame number names the frame before it.
      {"00010000", true, true, "00:00:59;28"},
      {"00010002", true, true, "00:01:00;02"},
      // Fields past their range carry.
      {"00006100", true, false, "00:01:01:00"},
      {"00000045", true, false, "00:00:01:15"},
      {"123456", false, false, "12:34:56"},
      {"", true, true, "00:00:00;00"},
      // Without a frame field a second is its first frame, dropped numbers or not.
      {"000100", false, true, "00:01:00"},
      {"001000", false, true, "00:10:00"},
      {"000059", false, true, "00:00:59"},
      // Hours keep two digits.
      {"99999999", true, false, "99:59:59:29"},
      {"99995929", true, true, "99:59:59;29"},
      {"999999", false, true, "99:59:59"},
  };
  for (const auto& c : cases) {
    // Emptied before the settings change, so each row starts from an unformatted, empty edit and
    // not from the last row's result.
    edit_->clear();
    Configure(c.showFrames, c.dropFrame);
    EXPECT_EQ(Normalised(c.typed), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_TRUE(edit_->IsFormatted());
    EXPECT_EQ(edit_->cursorPosition(), edit_->text().size());
  }
  // Lets the event loop run until the messages are in. Waiting for "at least" and comparing for
  // equality afterwards also catches a Return that reports twice.
  EXPECT_TRUE(QTest::qWaitFor([&] { return messages_.size() >= std::size(cases); }, kWaitCapMs));
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back().message, WM_COMMAND);
  EXPECT_EQ(messages_.back().wParam, static_cast<WPARAM>(IDOK));
  EXPECT_EQ(messages_.size(), std::size(cases)) << "one IDOK per Return";
}

// Short input fills from the right, so "1223" is 12 seconds and 23 frames. The first digit typed
// after that replaces the whole text instead of being appended.
TEST_F(CTimeCodeEditTest, TypingInTheFormattedStateStartsANewValueAndBackspaceDoesNothing) {
  Configure(true, true);
  Normalised("1223");
  ASSERT_EQ(edit_->text(), QStringLiteral("00:00:12;23"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(edit_->text(), QStringLiteral("00:00:12;23"));
  QTest::keyClick(edit_, '5');
  EXPECT_EQ(edit_->text(), QStringLiteral("5"));
  EXPECT_FALSE(edit_->IsFormatted());
}

// A step adds or takes one unit of the field and carries: a frame after 00:00:59;29 is
// 00:01:00;02, past the dropped numbers. An hour down from ten minutes stops at zero. A second up
// from 00:09:59;29 keeps frame 29.
TEST_F(CTimeCodeEditTest, UpAndDownStepTheSelectedFieldWithCarriesAndAClampAtZero) {
  const struct {
    const char* typed;
    bool dropFrame;
    int field;
    Qt::Key key;
    const char* shown;
  } cases[] = {
      {"00005929", true, 3, Qt::Key_Up, "00:01:00;02"},    {"00100000", false, 0, Qt::Key_Down, "00:00:00:00"},
      {"00005929", false, 3, Qt::Key_Up, "00:01:00:00"},   {"01000000", false, 1, Qt::Key_Down, "00:59:00:00"},
      {"00000000", false, 2, Qt::Key_Down, "00:00:00:00"}, {"00095929", true, 2, Qt::Key_Up, "00:10:00;29"},
  };
  for (const auto& c : cases) {
    edit_->clear();
    Configure(true, c.dropFrame);
    Normalised(c.typed);
    // Two characters from field * 3 select exactly one field, which tells the edit what to step.
    edit_->setSelection(c.field * 3, 2);
    Key(c.key);
    EXPECT_EQ(edit_->text(), QString::fromLatin1(c.shown)) << c.typed << " field " << c.field;
    EXPECT_EQ(edit_->selectionStart(), c.field * 3) << "the selection stays";
    EXPECT_EQ(edit_->selectedText().size(), 2);
  }
}

// Typed text without Return has no fields to step yet, so arrows and wheel leave it as it is. Left
// is then plain caret movement, from the end at 5 to 4.
TEST_F(CTimeCodeEditTest, OutsideTheFormattedStateTheArrowsStepNothing) {
  Configure(true, false);
  QTest::keyClicks(edit_, "1234");
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  Wheel(120);
  EXPECT_EQ(edit_->text(), QStringLiteral("12:34"));
  Key(Qt::Key_Left);
  EXPECT_EQ(edit_->cursorPosition(), 4) << "the caret moves as in any edit";
}

// At either end the selection stays on the outer field: a third Right remains at 9 and a fourth
// Left at 0, with no wrap to the other side.
TEST_F(CTimeCodeEditTest, LeftAndRightSelectTheNeighbouringFieldWithinTheText) {
  Configure(true, false);
  Normalised("01020304");
  edit_->setSelection(3, 2);
  const struct {
    Qt::Key key;
    int start;
  } steps[] = {{Qt::Key_Right, 6}, {Qt::Key_Right, 9}, {Qt::Key_Right, 9}, {Qt::Key_Left, 6},
               {Qt::Key_Left, 3},  {Qt::Key_Left, 0},  {Qt::Key_Left, 0}};
  for (const auto& step : steps) {
    Key(step.key);
    EXPECT_EQ(edit_->selectionStart(), step.start);
    EXPECT_EQ(edit_->selectedText().size(), 2);
  }
}

TEST_F(CTimeCodeEditTest, TheWheelStepsTheSelectedField) {
  Configure(true, false);
  Normalised("00000010");
  edit_->setSelection(9, 2);
  Wheel(120);
  EXPECT_EQ(edit_->text(), QStringLiteral("00:00:00:11"));
  Wheel(-120);
  Wheel(-120);
  EXPECT_EQ(edit_->text(), QStringLiteral("00:00:00:09"));
  // Moves to the hours, so the last step shows that the wheel follows the selection and not the
  // field it stepped before.
  edit_->setSelection(0, 2);
  Wheel(0);
  EXPECT_EQ(edit_->text(), QStringLiteral("01:00:00:09")) << "a delta of 0 steps up";
}

// Each click lands between a field's digits and must select both of them, not just place the caret
// there.
TEST_F(CTimeCodeEditTest, AClickInTheFormattedStateSelectsTheFieldUnderIt) {
  Configure(true, true);
  Normalised("12345678");
  for (int field = 0; field < 4; ++field) {
    QTest::mouseClick(edit_, Qt::LeftButton, Qt::NoModifier, MiddleOfField(field));
    EXPECT_EQ(edit_->selectionStart(), field * 3) << field;
    EXPECT_EQ(edit_->selectedText().size(), 2) << field;
  }
  // Three pixels inside the right edge, beyond the end of the text.
  QTest::mouseClick(edit_, Qt::LeftButton, Qt::NoModifier, QPoint(edit_->width() - 3, edit_->height() / 2));
  EXPECT_EQ(edit_->selectionStart(), 9) << "right of the text: the last field";
  SaveScreenshot(parent_);
}

// Swallowed means accepted without effect: Qt would pass an ignored key press on to the parent
// widget.
TEST_F(CTimeCodeEditTest, EscapeEndAndHomeAreSwallowed) {
  Configure(true, false);
  Normalised("01020304");
  edit_->setSelection(3, 2);
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_End, Qt::Key_Home, Qt::Key_Delete}) {
    // Built by hand because the test has to read isAccepted afterwards, which QTest::keyClick
    // gives no access to.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(edit_, &press);
    EXPECT_TRUE(press.isAccepted()) << key;
  }
  // Neither the selected field nor the text may have changed after the four keys.
  EXPECT_EQ(edit_->selectionStart(), 3);
  EXPECT_EQ(edit_->text(), QStringLiteral("01:02:03:04"));
}

}  // namespace
