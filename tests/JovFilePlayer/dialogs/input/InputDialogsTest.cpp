// The player's small input dialogs, run through the scripted modal runner
// and driven with QTest as a user drives them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "JovFilePlayer/dialogs/input/CDlgCommentEdit.h"
#include "JovFilePlayer/dialogs/input/CDlgFileOrder.h"
#include "JovFilePlayer/dialogs/input/CDlgHWDecodeDetail.h"
#include "JovFilePlayer/dialogs/input/CDlgNameInput.h"
#include "JovFilePlayer/dialogs/input/CDlgSelectFixedDestFolder.h"
#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"

using namespace std::chrono_literals;

namespace {

// Checks the comment, name, file order, decoder channel and fixed destination dialogs from their
// start state to the value they hand back. A test builds a dialog and passes it to Run, which
// installs a modal runner and calls DoModal; the script then plays the user and has to end the
// dialog itself. What the script sees is checked inside it, while the result code and the getter
// are checked after DoModal has returned. The scale is pinned at 1.0, so pixel sizes do not depend
// on the screen.
class InputDialogs : public testing::Test {
 protected:
  InputDialogs() { services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F}; }

  // Runs the dialog through the modal service with the script once it shows.
  template <typename Dialog>
  int Run(Dialog& dialog, const std::function<void(Dialog&)>& script) {
    // The runner hands over a plain QDialog, which is ignored: the script gets the caller's own
    // object and so needs no cast. The runner is a local that has to live through DoModal, so each
    // Run installs a new one.
    ScriptedModalRunner runner(5s, [&](QDialog&) { script(dialog); });
    services_->modal = &runner;
    return dialog.DoModal();
  }
  // Gives nullptr when the dialog has no button with that id; the file order test relies on this
  // to show that Cancel is absent.
  static QPushButton* Button(const QDialog& dialog, int id) { return DialogButtonOf(dialog, id); }

  ScopedServices services_;
};

// Each destination is derived from the name, so "Archive" gives "//nas/Archive" and a test can
// tell from the destination alone which preset was picked.
std::shared_ptr<FIXED_DEST_FOLDER> Preset(const wchar_t* name, bool usable = true) {
  auto preset = std::make_shared<FIXED_DEST_FOLDER>();
  preset->presetName = name;
  preset->destination = std::wstring(L"//nas/") + name;
  preset->usable = usable ? 1 : 0;
  return preset;
}

}  // namespace

// The length runs 1200, 900 after the deletions, 1000 after typing, 990, 1000 after the paste and
// 990 after the undo. The limit of 1000 holds for input, not for the text the dialog is given.
TEST_F(InputDialogs, ALongerCommentIsShownWholeButTypingStopsAtTheLimit) {
  CDlgCommentEdit dialog(nullptr, std::wstring(1200, L'a'));
  const int result = Run<CDlgCommentEdit>(dialog, [&](CDlgCommentEdit& shown) {
    QPlainTextEdit& edit = shown.Edit();
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Edit Comment"));
    EXPECT_EQ(shown.objectName(), QStringLiteral("520"));
    EXPECT_EQ(edit.objectName(), QStringLiteral("1166"));
    EXPECT_EQ(edit.toPlainText().size(), 1200) << "shown whole";
    EXPECT_EQ(edit.textCursor().selectedText().size(), 1200) << "all of it selected";
    EXPECT_EQ(shown.focusWidget(), &edit);
    EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
    SaveScreenshot(shown);

    // Moving the cursor drops the selection. With all 1200 characters still selected, the first
    // key would replace them and the limit would not be met.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, "bcd");
    EXPECT_EQ(edit.toPlainText().size(), 1200) << "a text past the limit cannot grow";
    // 1200 less 300 leaves 900, which is 100 below the limit, so of the 150 letters typed next
    // only the first 100 go in.
    for (int i = 0; i < 300; ++i) QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText().size(), 900);
    QTest::keyClicks(&edit, QString(150, QLatin1Char('t')));
    EXPECT_EQ(edit.toPlainText().size(), 1000) << "typing stops at 1000";
    EXPECT_TRUE(edit.toPlainText().endsWith(QString(100, QLatin1Char('t'))));

    // Back to 990, so that exactly ten of the sixteen clipboard characters fit.
    for (int i = 0; i < 10; ++i) QTest::keyClick(&edit, Qt::Key_Backspace);
    QApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEF"));
    edit.paste();
    EXPECT_EQ(edit.toPlainText().size(), 1000);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("0123456789"))) << "a paste keeps what fits";
    // Cutting the paste to size must not become an undo step of its own, or one Ctrl+Z would not
    // lead back to 990.
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText().size(), 990) << "one undo takes the whole paste back";
    Button(shown, IDOK)->click();
  });
  EXPECT_EQ(result, IDOK);
  // The 900 letters left of the start text and 90 of the typed ones; nothing of the undone paste
  // comes back.
  EXPECT_EQ(dialog.GetComment(), std::wstring(900, L'a') + std::wstring(90, L't'));
}

// Three dialogs in turn: a comment accepted, a comment cancelled and a name accepted. Return means
// different things in them: a line break in the comment, OK in the name.
TEST_F(InputDialogs, CommentAndNameComeBackAsTypedOrNotAtAllOnCancel) {
  CDlgCommentEdit comment(nullptr, L"Befund: o.B.");
  EXPECT_EQ(Run<CDlgCommentEdit>(comment,
                                 [](CDlgCommentEdit& shown) {
                                   // The start text is selected when the dialog shows, so the
                                   // first key replaces it. Without the selection the old text
                                   // would still be part of the result.
                                   QTest::keyClicks(&shown.Edit(), "line one");
                                   QTest::keyClick(&shown.Edit(), Qt::Key_Return);
                                   QTest::keyClicks(&shown.Edit(), "line two");
                                   EXPECT_TRUE(shown.isVisible()) << "Return is a new line, not OK";
                                   Button(shown, IDOK)->click();
                                 }),
            IDOK);
  // The line break comes back as a single \n, without a carriage return.
  EXPECT_EQ(comment.GetComment(), L"line one\nline two") << "the selected text was typed over";

  CDlgCommentEdit cancelled(nullptr, L"kept");
  EXPECT_EQ(Run<CDlgCommentEdit>(cancelled,
                                 [](CDlgCommentEdit& shown) {
                                   QTest::keyClicks(&shown.Edit(), "changed");
                                   EXPECT_EQ(Button(shown, IDCANCEL)->text(), QStringLiteral("&Cancel"));
                                   Button(shown, IDCANCEL)->click();
                                 }),
            IDCANCEL);
  // The edit held "changed" when the dialog closed, so the getter must not read the edit after a
  // cancel.
  EXPECT_EQ(cancelled.GetComment(), L"kept");

  CDlgNameInput name(nullptr, L"Mask 1");
  EXPECT_EQ(Run<CDlgNameInput>(name,
                               [](CDlgNameInput& shown) {
                                 EXPECT_EQ(shown.windowTitle(), QStringLiteral("Enter preset name"));
                                 EXPECT_EQ(shown.Edit().objectName(), QStringLiteral("1022"));
                                 EXPECT_EQ(shown.Edit().text(), QStringLiteral("Mask 1"));
                                 EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
                                 SaveScreenshot(shown);
                                 // Spaces at both ends, a parent folder step and a colon: trimming
                                 // or a file name check would change or refuse this text. A caller
                                 // that builds a path from the name has to do its own checking.
                                 shown.Edit().setText(QStringLiteral(" ../Knie: links "));
                                 QTest::keyClick(&shown.Edit(), Qt::Key_Return);
                               }),
            IDOK);
  EXPECT_EQ(name.GetName(), L" ../Knie: links ") << "no check is made on the name";
}

// The rows go from a, b, c to a, c, b and c, a, b with two moves up, then to a, c, b with one move
// down, which is the order expected back.
TEST_F(InputDialogs, FileOrderMovesTheSelectedFileAndTakesTheOrderShown) {
  // Two different folders, so the path column and the result have to keep the full path and not
  // just the file name.
  CDlgFileOrder dialog(nullptr, {L"/media/rec/a.mp4", L"/media/rec/b.mp4", L"/media/other/c.mp4"});
  const int result = Run<CDlgFileOrder>(dialog, [](CDlgFileOrder& shown) {
    QTreeWidget& list = *shown.List();
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Setting the order in which files are read"));
    EXPECT_EQ(list.objectName(), QStringLiteral("1007"));
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("File name"));
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("File path"));
    EXPECT_EQ(list.header()->sectionSize(0), 100);
    EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("c.mp4"));
    EXPECT_EQ(list.topLevelItem(2)->text(1), QStringLiteral("/media/other/c.mp4"));
    EXPECT_EQ(Button(shown, IDCANCEL), nullptr) << "there is no Cancel button";
    EXPECT_FALSE(shown.UpButton()->isEnabled()) << "nothing selected";
    EXPECT_FALSE(shown.DownButton()->isEnabled());
    EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
    SaveScreenshot(shown);

    // Making a row current also selects it, and the buttons follow: the last of three rows can
    // only go up.
    list.setCurrentItem(list.topLevelItem(2));
    EXPECT_TRUE(shown.UpButton()->isEnabled());
    EXPECT_FALSE(shown.DownButton()->isEnabled()) << "the last row";
    shown.UpButton()->click();
    shown.UpButton()->click();
    // The second click depends on this: if the selection had stayed on row 2 after the first move,
    // that click would have moved b instead of c.
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0)) << "the moved row stays selected";
    EXPECT_TRUE(list.currentItem()->isSelected());
    EXPECT_EQ(shown.focusWidget(), &list);
    EXPECT_FALSE(shown.UpButton()->isEnabled()) << "the first row";
    EXPECT_TRUE(shown.DownButton()->isEnabled());
    shown.DownButton()->click();
    Button(shown, IDOK)->click();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.Result(),
            (std::vector<std::wstring>{L"/media/rec/a.mp4", L"/media/other/c.mp4", L"/media/rec/b.mp4"}));

  // Set before the dialog is built, so that its header is laid out at the new scale: 100 pixels
  // times 1.5 gives 150.
  services_->dpiOverride = platform::ui::DpiScale{1.5F, 1.5F};
  CDlgFileOrder scaled(nullptr, {L"x.mp4", L"y.mp4"});
  EXPECT_EQ(Run<CDlgFileOrder>(scaled,
                               [](CDlgFileOrder& shown) {
                                 EXPECT_EQ(shown.List()->header()->sectionSize(0), 150);
                                 // Escape still ends in IDCANCEL although the dialog has no Cancel
                                 // button, so callers have to handle that result.
                                 QTest::keyClick(&shown, Qt::Key_Escape);
                               }),
            IDCANCEL)
      << "closing any other way cancels";
}

// Bit i of the mask stands for the check box Channel(i), captioned with i + 1. OK is enabled only
// while at least one box is checked, which keeps 0 from being returned as an accepted mask.
TEST_F(InputDialogs, HardwareDecoderChannelsCannotComeBackEmpty) {
  // Only the mask 0x0 starts with OK disabled; the dialog accepts it as input but does not let it
  // out again through OK.
  const struct {
    UINT given;
    bool okAtStart;
  } cases[] = {{0x5, true}, {0x8, true}, {0x0, false}, {0xF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    CDlgHWDecodeDetail dialog(nullptr, c.given);
    const int result = Run<CDlgHWDecodeDetail>(dialog, [&](CDlgHWDecodeDetail& shown) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown.Channel(i).objectName(), QString::number(1065 + i));
        EXPECT_EQ(shown.Channel(i).text(), QStringLiteral("Channel %1").arg(i + 1));
        // For 0x5, binary 0101, the boxes 0 and 2 are checked, which are the channels 1 and 3.
        EXPECT_EQ(shown.Channel(i).isChecked(), (c.given & (1u << i)) != 0);
      }
      EXPECT_EQ(Button(shown, IDOK)->isEnabled(), c.okAtStart);
      if (c.given == 0x5) SaveScreenshot(shown);
      // Clearing every box brings all cases to the same state, so the result below does not depend
      // on the start mask.
      for (int i = 0; i < 4; ++i) shown.Channel(i).setChecked(false);
      EXPECT_FALSE(Button(shown, IDOK)->isEnabled()) << "no channel";
      QTest::keyClick(&shown, Qt::Key_Return);
      EXPECT_TRUE(shown.isVisible()) << "Return is refused as OK is";
      // One box is clicked and the other set by code; OK has to follow the first at once. Together
      // they give 0x2 | 0x8 = 0xA.
      shown.Channel(1).click();
      EXPECT_TRUE(Button(shown, IDOK)->isEnabled());
      shown.Channel(3).setChecked(true);
      Button(shown, IDOK)->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetChannels(), 0xAu);
  }
}

// Unusable presets are dropped before the last name is looked up, and the lookup ignores case for
// letters such as ü too. Without a match the first usable preset is taken.
TEST_F(InputDialogs, FixedDestinationOffersUsablePresetsAndFindsTheLastOneInAnyCase) {
  // The unusable preset stands in the middle on purpose: "Müller OP" is third in the list given
  // but second in the combo box. Using the combo index on the unfiltered list would return
  // "Hidden".
  CDlgSelectFixedDestFolder dialog(nullptr, {Preset(L"Archive"), Preset(L"Hidden", false), Preset(L"Müller OP")},
                                   L"MÜLLER op");
  const int result = Run<CDlgSelectFixedDestFolder>(dialog, [](CDlgSelectFixedDestFolder& shown) {
    QComboBox& presets = shown.Presets();
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Select fixed destination"));
    EXPECT_EQ(presets.objectName(), QStringLiteral("1083"));
    ASSERT_EQ(presets.count(), 2) << "the unusable preset is not offered";
    EXPECT_EQ(presets.itemText(0), QStringLiteral("Archive"));
    EXPECT_EQ(presets.currentText(), QStringLiteral("Müller OP"));
    EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
    SaveScreenshot(shown);
    Button(shown, IDOK)->click();
  });
  EXPECT_EQ(result, IDOK);
  // A fatal check, because the next line dereferences the pointer, which is null when nothing was
  // taken.
  ASSERT_TRUE(dialog.GetSelected());
  EXPECT_EQ(dialog.GetSelected()->destination, L"//nas/Müller OP");

  // No preset is called "gone". The first usable one is "Archive", at combo index 0 although it is
  // second in the list given.
  CDlgSelectFixedDestFolder unknown(nullptr, {Preset(L"Hidden", false), Preset(L"Archive"), Preset(L"Ward")}, L"gone");
  EXPECT_EQ(Run<CDlgSelectFixedDestFolder>(unknown,
                                           [](CDlgSelectFixedDestFolder& shown) {
                                             EXPECT_EQ(shown.Presets().currentIndex(), 0) << "else the first";
                                             Button(shown, IDCANCEL)->click();
                                           }),
            IDCANCEL);
  EXPECT_FALSE(unknown.GetSelected());

  // The last name does match a preset here, but an unusable one, so it must not be offered. The
  // combo box then holds one entry that is only a message, and is disabled.
  CDlgSelectFixedDestFolder none(nullptr, {Preset(L"Hidden", false)}, L"Hidden");
  EXPECT_EQ(Run<CDlgSelectFixedDestFolder>(none,
                                           [](CDlgSelectFixedDestFolder& shown) {
                                             EXPECT_EQ(shown.Presets().count(), 1);
                                             EXPECT_EQ(shown.Presets().currentText(),
                                                       QStringLiteral("There are no presets available"));
                                             EXPECT_FALSE(shown.Presets().isEnabled());
                                             EXPECT_FALSE(Button(shown, IDOK)->isEnabled());
                                             EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
                                             SaveScreenshot(shown, "none");
                                             QTest::keyClick(&shown, Qt::Key_Return);
                                             EXPECT_TRUE(shown.isVisible()) << "nothing to take";
                                             // With OK disabled and Return refused, the script has
                                             // to leave through reject.
                                             shown.reject();
                                           }),
            IDCANCEL);
  EXPECT_FALSE(none.GetSelected());
}
