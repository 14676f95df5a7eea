#include "YolFileBrowser/dialogs/CDlgCommentEdit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/TypingLimit.h"
#include "platform/ui/Services.h"

namespace {

constexpr int kCommentLimit = 1000;

}  // namespace

CDlgCommentEdit::CDlgCommentEdit(std::wstring comment) : comment_(std::move(comment)), edit_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("485"));
  setWindowTitle(QStringLiteral("Edit Comment"));
  edit_->setObjectName(QStringLiteral("1166"));
  edit_->setPlainText(QString::fromStdWString(comment_));
  // Follows setPlainText, so the limit is put on an editor that already holds the whole comment.
  LimitTyping(*edit_, kCommentLimit);
  // With everything selected, the first typed character replaces the old comment.
  edit_->selectAll();
  edit_->ensureCursorVisible();
  edit_->setFocus();

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(false);  // Enter starts a new line of the comment
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  adjustSize();

  connect(ok, &QPushButton::clicked, this, &CDlgCommentEdit::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgCommentEdit::reject);
}

int CDlgCommentEdit::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgCommentEdit::accept() {
  // Stored before the base class closes the dialog, so the text is ready when DoModal returns.
  comment_ = edit_->toPlainText().toStdWString();
  QDialog::accept();
}
