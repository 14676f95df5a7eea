/*
 * Checks how QtMessageBox turns a request with MessageBox style flags into a QMessageBox, and how
 * the pressed button comes back as an id. The tests of looks inspect Widget() without running the
 * box. The test of return values puts a scripted modal runner into the services, so that a button
 * is pressed from code during Run(). The placement tests show owner and box first, because frame
 * sizes are settled only once the windows are on screen.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <memory>

#include "platform/ui/QtMessageBox.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"

using platform::ui::HandleOf;
using platform::ui::MessageBoxRequest;
using platform::ui::QtMessageBox;

namespace {

using namespace std::chrono_literals;

MessageBoxRequest Request(UINT style, QWidget* owner = nullptr, bool centred = false) {
  return MessageBoxRequest{HandleOf(owner), L"The application will be closed.", L"Confirm", style, centred};
}

TEST(QtMessageBox, HasTheButtonsIconAndDefaultOfItsStyle) {
  using B = QMessageBox::StandardButton;
  struct Case {
    const char* name;
    UINT style;
    std::vector<B> buttons;
    B defaultButton;
    QMessageBox::Icon icon;
  };
  // Button set, default and icon are separate parts of one style value. MB_OKCANCEL |
  // MB_DEFBUTTON2 | MB_ICONINFORMATION is 0x1 + 0x100 + 0x40 = 0x141: OK and Cancel, the second of
  // them the default, with the information icon.
  const Case cases[] = {
      {"ok", MB_OK, {B::Ok}, B::Ok, QMessageBox::NoIcon},
      {"ok cancel, cancel default",
       MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION,
       {B::Ok, B::Cancel},
       B::Cancel,
       QMessageBox::Information},
      {"yes no, question", MB_YESNO | MB_ICONQUESTION, {B::Yes, B::No}, B::Yes, QMessageBox::Question},
      {"yes no cancel, third default",
       MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING,
       {B::Yes, B::No, B::Cancel},
       B::Cancel,
       QMessageBox::Warning},
      {"abort retry ignore, error",
       MB_ABORTRETRYIGNORE | MB_ICONERROR,
       {B::Abort, B::Retry, B::Ignore},
       B::Abort,
       QMessageBox::Critical},
      {"retry cancel", MB_RETRYCANCEL, {B::Retry, B::Cancel}, B::Retry, QMessageBox::NoIcon},
      {"default past the buttons falls back to the first", MB_OK | MB_DEFBUTTON3, {B::Ok}, B::Ok, QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtMessageBox box(Request(c.style));
    QMessageBox& widget = *box.Widget();
    std::vector<B> buttons;
    for (QAbstractButton* button : widget.buttons()) buttons.push_back(widget.standardButton(button));
    // The widget need not list its buttons in the table's order, so both lists are sorted before
    // they are compared; a missing or extra button still fails.
    std::sort(buttons.begin(), buttons.end());
    std::vector<B> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(widget.standardButton(widget.defaultButton()), c.defaultButton);
    EXPECT_EQ(widget.icon(), c.icon);
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("Confirm"));
  }
}

TEST(QtMessageBox, ReturnsTheIdOfTheButtonPressed) {
  using B = QMessageBox::StandardButton;
  struct Case {
    UINT style;
    B pressed;
    int id;
  };
  const Case cases[] = {
      {MB_OK, B::Ok, IDOK},
      {MB_OKCANCEL, B::Cancel, IDCANCEL},
      {MB_YESNO, B::Yes, IDYES},
      {MB_YESNO, B::No, IDNO},
      {MB_ABORTRETRYIGNORE, B::Abort, IDABORT},
      {MB_ABORTRETRYIGNORE, B::Ignore, IDIGNORE},
      {MB_RETRYCANCEL, B::Retry, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ScopedServices services;
    ScriptedModalRunner runner(60s, [&](QDialog& dialog) {
      // The cast holds because the one dialog run in this round is the message box itself.
      auto& box = static_cast<QMessageBox&>(dialog);
      box.button(c.pressed)->click();
    });
    // Has to be in place before Run(), which would otherwise wait for a user.
    services->modal = &runner;
    EXPECT_EQ(QtMessageBox(Request(c.style)).Run(), c.id);
  }
}

TEST(QtMessageBox, EndPressesOnlyAButtonTheBoxHas) {
  QtMessageBox okCancel(Request(MB_OKCANCEL));
  okCancel.End(IDOK);
  EXPECT_EQ(okCancel.Widget()->clickedButton(), okCancel.Widget()->button(QMessageBox::Ok));

  QtMessageBox yesNo(Request(MB_YESNO));
  // A Yes/No box has no OK button, so End() must leave clickedButton() null and not pick another
  // button.
  yesNo.End(IDOK);
  EXPECT_EQ(yesNo.Widget()->clickedButton(), nullptr);
}

TEST(QtMessageBox, ShowsItsTextAsPlainText) {
  MessageBoxRequest request = Request(MB_OK);
  // Under Qt's default text format a string with tags may be taken for rich text and lose them.
  // The tag, the ampersand and the backslash must all come through unchanged.
  request.text = L"<b>C:\\clips</b> & more";
  QtMessageBox box(request);
  EXPECT_EQ(box.Widget()->textFormat(), Qt::PlainText);
  EXPECT_EQ(box.Widget()->text(), QStringLiteral("<b>C:\\clips</b> & more"));
}

TEST(QtMessageBox, ACentredBoxSharesItsOwnersCentre) {
  QWidget owner;
  owner.setWindowTitle(QStringLiteral("Owner"));
  owner.setGeometry(120, 90, 700, 500);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

  QtMessageBox box(Request(MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2, &owner, true));
  box.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.Widget()));

  const QRect around = owner.frameGeometry();
  const QRect placed = box.Widget()->frameGeometry();
  // Both rectangles include the window frame. For an owner frame at 120 that is 700 wide, a box
  // 300 wide starts at 120 + (700 - 300) / 2 = 320.
  EXPECT_EQ(placed.left(), around.left() + (around.width() - placed.width()) / 2);
  EXPECT_EQ(placed.top(), around.top() + (around.height() - placed.height()) / 2);
  SaveScreenshot(*box.Widget());
}

TEST(QtMessageBox, ACentredBoxOnAChildWindowSharesTheChildsCentre) {
  QWidget owner;
  owner.setGeometry(50, 40, 800, 600);
  auto* pane = new QWidget(&owner);
  pane->setGeometry(500, 300, 260, 200);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

  QtMessageBox box(Request(MB_OK, pane, true));
  box.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.Widget()));
  // The pane's own geometry is relative to its parent, so its corner is mapped to the screen
  // first. Its centre lies at x = 500 + 130 = 630 inside the owner, whose centre is at 400, so
  // centring on the top-level window would fail here.
  const QRect around(pane->mapToGlobal(QPoint(0, 0)), pane->size());
  const QRect placed = box.Widget()->frameGeometry();
  EXPECT_EQ(placed.left(), around.left() + (around.width() - placed.width()) / 2);
  EXPECT_EQ(placed.top(), around.top() + (around.height() - placed.height()) / 2);
}

TEST(QtMessageBox, AnOwnerThatGoesFirstTakesTheBoxWithIt) {
  auto owner = std::make_unique<QWidget>();
  QtMessageBox box(Request(MB_OK, owner.get(), true));
  // The widget dies with its owner while the QtMessageBox object lives on. Run() then returns 0,
  // which is no button's id.
  owner.reset();
  EXPECT_EQ(box.Widget(), nullptr);
  EXPECT_EQ(box.Run(), 0);
  // Nothing is left to compare; the call only has to return without a widget to act on.
  box.End(IDOK);
}

}  // namespace
