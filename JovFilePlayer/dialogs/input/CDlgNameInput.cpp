/*
 * The edit starts with the given name, and the member is overwritten with the edit's text only on
 * OK. After a cancel GetName still returns the name passed in, so the caller must look at
 * DoModal's result. An empty text is accepted like any other.
 */
#include "JovFilePlayer/dialogs/input/CDlgNameInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

CDlgNameInput::CDlgNameInput(QWidget* parent, std::wstring name)
    : QDialog(parent), name_(std::move(name)), edit_(new QLineEdit(this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Enter preset name"));
  edit_->setObjectName(QString::number(kEditId));
  edit_->setText(QString::fromStdWString(name_));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addLayout(
      MakeDialogButtonRow(*this, {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Cancel")}}, IDOK));
  connect(DialogButtonOf(*this, IDOK), &QPushButton::clicked, this, &CDlgNameInput::accept);
  connect(DialogButtonOf(*this, IDCANCEL), &QPushButton::clicked, this, &CDlgNameInput::reject);
  adjustSize();
  edit_->setFocus(Qt::OtherFocusReason);
}

int CDlgNameInput::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgNameInput::accept() {
  // Taken before the base call, which finishes the dialog and lets DoModal return.
  name_ = edit_->text().toStdWString();
  QDialog::accept();
}
