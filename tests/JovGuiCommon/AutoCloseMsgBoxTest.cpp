/*
 * Checks when a message box closes itself, with what result, and which window owns it. Most tests
 * queue an answer or a waiting time in the scripted service and then call Show, which returns once
 * the box has ended, so the script has to be set up first. The last test swaps in the real Qt box
 * to check its placement.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <chrono>
#include <memory>

#include "JovGuiCommon.h"
#include "platform/ui/QtMessageBox.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using platform::ui::HandleOf;
using platform::ui::WidgetOf;

namespace {

// Cancel is the default button, so an IDOK after a time-out cannot come from the default button
// being taken.
constexpr UINT kLogoutStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION;
constexpr auto kNeverAnswered = ScriptedMessageBoxes::kUnanswered;
// Long enough for any pending time-out to end a box; only a broken box ends early.
constexpr auto kQuietWait = 400ms;
// Bounds a box that waits for its time-out; a working box ends far sooner.
enum class Kind { kOwnedByHelper, kCentred };

// Runs either variant with the same text, caption and style, so that differences in the result
// come from the variant alone.
int Show(CAutoCloseMsgBox& box, Kind kind, UINT elapseMs, bool autoClose) {
  const std::wstring text = L"The application will be closed because no operation was performed";
  return kind == Kind::kCentred ? box.MsgBoxCenter(text, L"Confirm", elapseMs, kLogoutStyle, autoClose)
                                : box.MessageBoxW(text, L"Confirm", elapseMs, kLogoutStyle, autoClose);
}

class AutoCloseMsgBox : public ::testing::Test {
 protected:
  void SetUp() override {
    // From here on, boxes are requested from the script, which records each request.
    services_->messageBoxes = &boxes_;
    parent_.setGeometry(100, 100, 640, 480);
    parent_.show();
  }

  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  QWidget parent_;
};

TEST_F(AutoCloseMsgBox, EndsWithOkAfterTheTimeOutUnlessAnsweredFirst) {
  struct Case {
    const char* name;
    Kind kind;
    bool autoClose;
    bool userAnswers;  // the scripted user presses Cancel at once
    int expected;
  };
  const Case cases[] = {
      {"time-out, owned by helper", Kind::kOwnedByHelper, true, false, IDOK},
      {"time-out, centred", Kind::kCentred, true, false, IDOK},
      {"answer first, owned by helper", Kind::kOwnedByHelper, true, true, IDCANCEL},
      {"answer first, centred", Kind::kCentred, true, true, IDCANCEL},
      {"no auto-close, owned by helper", Kind::kOwnedByHelper, false, false, kNeverAnswered},
      {"no auto-close, centred", Kind::kCentred, false, false, kNeverAnswered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new box for each row keeps a timer of one case from reaching the next.
    CAutoCloseMsgBox box(&parent_);
    if (c.userAnswers) {
      boxes_.Answer(IDCANCEL);
    } else {
      // With auto-close the wait is only an upper bound. Without it the box has to stay open for
      // 400 ms, twenty times the 20 ms passed as time-out, and then end unanswered.
      boxes_.WaitForEnd(c.autoClose ? std::chrono::milliseconds(kWaitCap) : kQuietWait);
    }
    EXPECT_EQ(Show(box, c.kind, 20, c.autoClose), c.expected);
  }
}

TEST_F(AutoCloseMsgBox, AsksForTheBoxWithItsTextStyleOwnerAndPlace) {
  CAutoCloseMsgBox box(&parent_);
  boxes_.Answer(IDOK);
  boxes_.Answer(IDOK);
  // 30000 ms is far too long to run out here, so the queued answers end both boxes, one each.
  Show(box, Kind::kOwnedByHelper, 30000, true);
  Show(box, Kind::kCentred, 30000, true);

  ASSERT_EQ(boxes_.Requests().size(), 2U);
  const auto& helperOwned = boxes_.Requests()[0];
  // The owner is looked up after Show has returned, so the helper has to outlive the box it owned.
  const QWidget* helper = WidgetOf(helperOwned.owner);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->parentWidget(), &parent_);
  EXPECT_EQ(helper->objectName(), QStringLiteral("{62BAB41D-B6BB-402C-89EF-5B86830DF68C}"));
  EXPECT_FALSE(helper->isVisible());
  EXPECT_FALSE(helperOwned.centred);
  EXPECT_EQ(helperOwned.caption, L"Confirm");
  EXPECT_EQ(helperOwned.style, kLogoutStyle);

  const auto& centred = boxes_.Requests()[1];
  // The centred variant is owned by the parent itself, with no helper in between.
  EXPECT_EQ(centred.owner, HandleOf(&parent_));
  EXPECT_TRUE(centred.centred);
}

TEST_F(AutoCloseMsgBox, WithoutAParentABoxIsUnownedAndNeverClosesItself) {
  for (const Kind kind : {Kind::kOwnedByHelper, Kind::kCentred}) {
    CAutoCloseMsgBox box;
    boxes_.WaitForEnd(kQuietWait);
    // Auto-close is requested with 10 ms, yet the box is still unanswered after 400 ms: without a
    // parent the time-out has no effect.
    EXPECT_EQ(Show(box, kind, 10, true), kNeverAnswered);
    EXPECT_EQ(boxes_.Requests().back().owner, nullptr);
  }
}

// The counterpart to the case without a parent: once one is set, the 20 ms time-out ends the box
// with OK.
TEST_F(AutoCloseMsgBox, SetParentLetsADefaultBuiltBoxCloseItself) {
  CAutoCloseMsgBox box;
  box.SetParent(&parent_);
  boxes_.WaitForEnd(kWaitCap);
  EXPECT_EQ(Show(box, Kind::kCentred, 20, true), IDOK);
  EXPECT_EQ(boxes_.Requests().back().owner, HandleOf(&parent_));
}

TEST_F(AutoCloseMsgBox, ASecondParentIsIgnored) {
  QWidget second;
  CAutoCloseMsgBox box;
  box.SetParent(&parent_);
  box.SetParent(&second);
  boxes_.Answer(IDCANCEL);
  boxes_.Answer(IDCANCEL);
  Show(box, Kind::kCentred, 30000, true);
  Show(box, Kind::kOwnedByHelper, 30000, true);
  EXPECT_EQ(boxes_.Requests()[0].owner, HandleOf(&parent_));
  // The owner here is the helper, so the first parent is found one level up.
  EXPECT_EQ(WidgetOf(boxes_.Requests()[1].owner)->parentWidget(), &parent_);
}

// The other window carries the caption that Show uses, so a time-out that picked its target by
// caption could close the wrong one.
TEST_F(AutoCloseMsgBox, AnotherWindowWithTheSameCaptionIsUntouched) {
  QMessageBox other(QMessageBox::Information, QStringLiteral("Confirm"), QStringLiteral("Another box"),
                    QMessageBox::Ok | QMessageBox::Cancel);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

  CAutoCloseMsgBox box(&parent_);
  boxes_.WaitForEnd(kWaitCap);
  EXPECT_EQ(Show(box, Kind::kCentred, 20, true), IDOK);

  EXPECT_TRUE(other.isVisible());
  // No clicked button means that the other box was not answered either, besides still being
  // visible.
  EXPECT_EQ(other.clickedButton(), nullptr);
}

TEST_F(AutoCloseMsgBox, AnAnsweredBoxLeavesNoTimeOutForTheNextBox) {
  CAutoCloseMsgBox box(&parent_);
  boxes_.Answer(IDCANCEL);
  EXPECT_EQ(Show(box, Kind::kOwnedByHelper, 20, true), IDCANCEL);

  // The same object is used again without auto-close. A 20 ms timer left from the first box would
  // end this one with OK within the 400 ms.
  boxes_.WaitForEnd(kQuietWait);
  EXPECT_EQ(Show(box, Kind::kOwnedByHelper, 20, false), kNeverAnswered);
}

TEST_F(AutoCloseMsgBox, AParentThatGoesFirstLeavesAnUnownedBox) {
  auto parent = std::make_unique<QWidget>();
  CAutoCloseMsgBox box(parent.get());
  // The parent is destroyed between construction and Show, so the box must notice this and not use
  // the old pointer.
  parent.reset();
  boxes_.Answer(IDOK);
  // IDOK is the scripted answer here, not the result of a time-out.
  EXPECT_EQ(Show(box, Kind::kCentred, 20, true), IDOK);
  EXPECT_EQ(boxes_.Requests().back().owner, nullptr);
}

// The real Qt box, run by a test runner instead of its modal loop.
TEST_F(AutoCloseMsgBox, TheQtBoxIsCentredOnTheParentAndEndsWithOk) {
  struct QtBoxes final : platform::ui::MessageBoxService {
    std::unique_ptr<platform::ui::MessageBox> Create(const platform::ui::MessageBoxRequest& request) override {
      return std::make_unique<platform::ui::QtMessageBox>(request);
    }
  } qtBoxes;
  // Filled in while the dialog is open, as it can no longer be asked once Show has returned.
  QRect placed;
  ScriptedModalRunner runner(kWaitCap, [&](QDialog& dialog) {
    placed = dialog.frameGeometry();
    SaveScreenshot(dialog);
  });
  services_->messageBoxes = &qtBoxes;
  services_->modal = &runner;

  CAutoCloseMsgBox box(&parent_);
  // Nothing in the callback answers the dialog, so OK has to come from the 20 ms time-out.
  EXPECT_EQ(Show(box, Kind::kCentred, 20, true), IDOK);

  // Both sides use the frame geometry, so title bars and borders count the same way in each
  // centre.
  EXPECT_EQ(placed.center(), parent_.frameGeometry().center());
}

}  // namespace
