/*
 * Tests the dialogs that edit a clip's title and its comment, driving them through their child
 * widgets and accept rather than through a modal loop. Message boxes are answered from a script
 * and log entries are recorded, so a refusal can be checked by its text, its style and its log
 * line. The title dialog refuses certain characters and holds 100 characters; the comment dialog
 * takes any of those characters and limits what is entered to 1000.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "YolFileBrowser/dialogs/CDlgCommentEdit.h"
#include "YolFileBrowser/dialogs/CDlgTitleEdit.h"
#include "platform/ui/MessageBox.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

// Sets the result to Rejected first, because accept may refuse the input and return without
// touching it. A leftover Accepted from an earlier call would then look like success.
bool PressOk(QDialog& dialog) {
  dialog.setResult(QDialog::Rejected);
  dialog.accept();
  return dialog.result() == QDialog::Accepted;
}

class TextEditDialogs : public testing::Test {
 protected:
  TextEditDialogs() { services_->messageBoxes = &boxes_; }

  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ScriptedMessageBoxes boxes_;
  // Declared after boxes_, so it is destroyed first and its pointer to the scripted boxes stays
  // valid for as long as it exists.
  ScopedServices services_;
};

// A title as long as users write them is shown whole, not scrolled inside
// a narrow box.
TEST_F(TextEditDialogs, TheTitleBoxShowsALongTitleWhole) {
  const QString title = QStringLiteral("Kniegelenk links, Arthroskopie, Kontrolle nach sechs Wochen");
  CDlgTitleEdit dialog(log_.Get(), title.toStdWString());
  dialog.show();
  QApplication::processEvents();
  auto* edit = dialog.findChild<QLineEdit*>("1000");
  ASSERT_NE(edit, nullptr);
  // The 8 extra pixels leave room around the text, so the line edit need not scroll to show its
  // end.
  EXPECT_GE(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance(title) + 8)
      << "box " << edit->width() << " px";
}

}  // namespace

TEST_F(TextEditDialogs, ATitleRefusesFileNameCharactersThatACommentKeeps) {
  const std::wstring refusal = L"Titles cannot contain the following characters: \\/: *? \"< > |";
  // One text for each of the nine refused characters, so a character missing from the check shows
  // up by itself.
  const std::wstring texts[] = {L"Knee: left", L"a\\b", L"a/b",  L"why?", L"5*3",
                                L"\"quoted\"", L"<tag", L"tag>", L"a|b"};
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(QString::fromStdWString(text).toStdString());
    CDlgTitleEdit title(log_.Get(), L"Before");
    title.findChild<QLineEdit*>("1000")->setText(QString::fromStdWString(text));
    // The answer must be queued before accept runs, since the box is opened and answered inside
    // that call.
    boxes_.Answer(IDOK);
    // The requests pile up over the loop, so each pass checks for exactly one more.
    const std::size_t before = boxes_.Requests().size();
    EXPECT_FALSE(PressOk(title));
    ASSERT_EQ(boxes_.Requests().size(), before + 1);
    EXPECT_EQ(boxes_.Requests().back().text, refusal);
    EXPECT_EQ(boxes_.Requests().back().caption, L"Confirm");
    EXPECT_EQ(boxes_.Requests().back().style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    // The refused input must not reach the stored title, although the edit field still shows it.
    EXPECT_EQ(title.GetTitle(), L"Before");
    EXPECT_EQ(title.findChild<QLineEdit*>("1000")->text().toStdWString(), text) << "the input stays";

    CDlgCommentEdit comment(L"Before");
    comment.findChild<QPlainTextEdit*>("1166")->setPlainText(QString::fromStdWString(text));
    EXPECT_TRUE(PressOk(comment));
    EXPECT_EQ(comment.GetComment(), text);
  }
  // One log entry for each of the nine refusals; the comment dialogs add none.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, refusal), 9);
}

TEST_F(TextEditDialogs, AcceptedTextsComeBackAsTypedWithinTheirLimits) {
  CDlgTitleEdit title(log_.Get(), std::wstring(150, L't'));
  EXPECT_EQ(title.findChild<QLineEdit*>("1000")->text().size(), 100);
  EXPECT_EQ(title.findChild<QLineEdit*>("1000")->selectedText().size(), 100) << "the whole text starts selected";
  SaveScreenshot(title);
  title.findChild<QLineEdit*>("1000")->setText(QStringLiteral("Knee - left (2nd)"));
  EXPECT_TRUE(PressOk(title));
  EXPECT_EQ(title.GetTitle(), L"Knee - left (2nd)");
  EXPECT_TRUE(boxes_.Requests().empty());

  CDlgCommentEdit comment(L"line one\nline two");
  SaveScreenshot(comment);
  QPlainTextEdit* edit = comment.findChild<QPlainTextEdit*>("1166");
  // 8 + 1 + 8: the line break counts as one character in the selection.
  EXPECT_EQ(edit->textCursor().selectedText().size(), 17) << "the whole text starts selected";
  // Text set after construction is cut to 1000, unlike the text given to the constructor, which
  // the last part shows is kept whole.
  edit->setPlainText(QString(1200, QLatin1Char('c')));
  EXPECT_EQ(edit->toPlainText().size(), 1000);
  EXPECT_TRUE(PressOk(comment));
  EXPECT_EQ(comment.GetComment(), std::wstring(1000, L'c'));

  CDlgCommentEdit longer(std::wstring(1200, L'g'));
  QPlainTextEdit* shown = longer.findChild<QPlainTextEdit*>("1166");
  EXPECT_EQ(shown->toPlainText().size(), 1200) << "a longer comment is shown whole";
  // Moving the cursor drops the initial selection. Otherwise the typed text would replace the
  // whole comment instead of being added to it.
  shown->moveCursor(QTextCursor::End);
  QTest::keyClicks(shown, "more");
  EXPECT_TRUE(PressOk(longer));
  EXPECT_EQ(longer.GetComment(), std::wstring(1200, L'g')) << "but typing adds nothing to it";
}
