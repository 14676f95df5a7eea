/*
 * Lets the user edit one multi-line comment in a modal dialog. The text passed in fills the edit
 * box, and comment_ takes the edited text only on OK, so after Cancel it still holds the original.
 */
#include "JovFilePlayer/dialogs/input/CDlgCommentEdit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "common/ui/TypingLimit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

CDlgCommentEdit::CDlgCommentEdit(QWidget* parent, std::wstring comment)
    : QDialog(parent), comment_(std::move(comment)), edit_(new QPlainTextEdit(this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Edit Comment"));
  edit_->setObjectName(QString::number(kEditId));
  edit_->setPlainText(QString::fromStdWString(comment_));
  LimitTyping(*edit_, kCommentLimit);
  // With everything selected, the first key typed replaces the old comment.
  edit_->selectAll();
  edit_->ensureCursorVisible();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Please enter any comments."), this));
  layout->addWidget(edit_, 1);
  // Return starts a new line of the comment, so no button is the default.
  layout->addLayout(
      MakeDialogButtonRow(*this, {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("&Cancel")}}, 0));
  connect(DialogButtonOf(*this, IDOK), &QPushButton::clicked, this, &CDlgCommentEdit::accept);
  connect(DialogButtonOf(*this, IDCANCEL), &QPushButton::clicked, this, &CDlgCommentEdit::reject);
  adjustSize();
  // Puts the cursor in the text rather than on a button, so typing can start at once.
  edit_->setFocus(Qt::OtherFocusReason);
}

int CDlgCommentEdit::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgCommentEdit::accept() {
  // Taken before the base class ends the dialog, so the new text is in place when DoModal returns
  // IDOK. Empty text is accepted as well.
  comment_ = edit_->toPlainText().toStdWString();
  QDialog::accept();
}
