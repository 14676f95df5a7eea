/*
 * Lets the user edit a title and replaces the stored one only when the new text passes the
 * character check. Until then title_ holds the title given to the constructor, so GetTitle returns
 * that one after Cancel.
 */
#include "YolFileBrowser/dialogs/CDlgTitleEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

constexpr int kTitleLimit = 100;
const wchar_t kForbiddenTitleCharacters[] = L"\\/:*?\"<>|";

}  // namespace

CDlgTitleEdit::CDlgTitleEdit(IJovLogWriter* log, std::wstring title)
    : log_(log), title_(std::move(title)), edit_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("342"));
  setWindowTitle(QStringLiteral("Edit Title"));
  edit_->setObjectName(QStringLiteral("1000"));
  edit_->setMaxLength(kTitleLimit);
  // A title over the limit is cut in the edit only; title_ keeps its full length unless OK is
  // accepted.
  edit_->setText(QString::fromStdWString(title_));
  // With everything selected, the first key typed replaces the old title.
  edit_->selectAll();
  edit_->setFocus();

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Wide enough to show a title of the full length without scrolling.
  edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * kTitleLimit);
  adjustSize();

  connect(ok, &QPushButton::clicked, this, &CDlgTitleEdit::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgTitleEdit::reject);
}

int CDlgTitleEdit::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgTitleEdit::accept() {
  const std::wstring title = edit_->text().toStdWString();
  // One forbidden character anywhere is enough, so "Take 3/4" is refused. An empty title contains
  // none and is accepted.
  if (title.find_first_of(kForbiddenTitleCharacters) != std::wstring::npos) {
    const std::wstring text = BrowserDialogString(kDialogStringInvalidTitle);
    // The text is passed as an argument, not as the format, so a percent sign in it is logged as
    // it stands.
    log_.Info(L"%s", text.c_str());
    ShowCenteredMessageBox(platform::ui::HandleOf(this), text, BrowserDialogString(kDialogStringConfirm),
                           MB_OK | MB_ICONERROR);
    return;
  }
  title_ = title;
  QDialog::accept();
}
