/*
 * Lets the user type a new base name and has the importer rename the clip's files to it. The
 * constructor takes the current name from the clip's project path and fills both edits with it;
 * DoModal runs the dialog; OK leads to accept, which checks the name, calls the importer and
 * closes the dialog only on success. An accepted dialog therefore means that the rename has
 * already happened.
 */
#include "YolFileBrowser/dialogs/CSelectRenameFile.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "common/files/PathNameRules.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Path.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

// Gives the name without its folder and last extension: "a.b.mxf" becomes "a.b". A null or empty
// path gives an empty title, which DoModal takes as nothing to rename.
std::wstring FileTitleOf(const wchar_t* path) {
  if (!path || !*path) return {};
  return platform::WideFromPath(platform::PathFromWide(path).stem());
}

}  // namespace

bool IsAcceptableClipFileName(const std::wstring& name) {
  // The empty test comes first because back() on an empty string is undefined.
  if (name.empty() || name.back() == L' ' || name.back() == L'.') return false;
  // Slashes separate path components for the path rules, so they are refused here.
  const bool separatorOrControl =
      std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == L'/' || c == L'\\'; });
  return !separatorOrControl && !IsInvalidPathName(name);
}

CSelectRenameFile::CSelectRenameFile(IYolClipInfo* clip, IYolImporterClipRename* rename, std::vector<LONG> checkSums,
                                     QWidget* parent)
    : QDialog(parent),
      clip_(clip),
      rename_(rename),
      checkSums_(std::move(checkSums)),
      currentName_(FileTitleOf(clip ? clip->GetProjectPath() : nullptr)),
      newNameEdit_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("561"));
  setWindowTitle(QStringLiteral("Change filename"));
  auto* currentEdit = new QLineEdit(QString::fromStdWString(currentName_), this);
  currentEdit->setObjectName(QStringLiteral("1165"));
  currentEdit->setReadOnly(true);
  newNameEdit_->setObjectName(QStringLiteral("1166"));
  newNameEdit_->setText(QString::fromStdWString(currentName_));
  auto* note = new QLabel(QStringLiteral("When you change the filename, the other names of related files included in "
                                         "the clip are also changed at the same time."),
                          this);
  note->setWordWrap(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Filename"), this), 0, 0);
  grid->addWidget(currentEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("New filename"), this), 1, 0, 1, 2);
  grid->addWidget(newNameEdit_, 2, 0, 1, 2);
  grid->addWidget(note, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 4, 0, 1, 2);
  setMinimumWidth(420);
  adjustSize();
  // Leaves the old name selected, so that typing replaces it.
  SelectNewName();

  connect(ok, &QPushButton::clicked, this, &CSelectRenameFile::accept);
  connect(cancel, &QPushButton::clicked, this, &CSelectRenameFile::reject);
}

int CSelectRenameFile::DoModal() {
  // Also the case for a null clip, whose name the constructor leaves empty; no dialog is shown.
  if (currentName_.empty()) return IDCANCEL;
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSelectRenameFile::SelectNewName() {
  newNameEdit_->setFocus();
  newNameEdit_->selectAll();
}

void CSelectRenameFile::accept() {
  const std::wstring name = newNameEdit_->text().toStdWString();
  // A refused name gets no message: the dialog stays open with the text selected for another try.
  if (!IsAcceptableClipFileName(name)) {
    SelectNewName();
    return;
  }
  // An empty list is passed as a count of 0 with a null pointer, because data() of an empty vector
  // need not be null.
  const HRESULT renamed = rename_->Rename(clip_.Get(), name.c_str(), static_cast<ULONG>(checkSums_.size()),
                                          checkSums_.empty() ? nullptr : checkSums_.data());
  if (FAILED(renamed)) {
    ShowCenteredMessageBox(platform::ui::HandleOf(this), BrowserDialogString(kDialogStringFileNameExists),
                           BrowserDialogString(kDialogStringConfirm), MB_OK | MB_ICONWARNING);
    return;
  }
  // The base accept sets the Accepted result that DoModal turns into IDOK, so it must not run
  // before the rename has succeeded.
  QDialog::accept();
}
