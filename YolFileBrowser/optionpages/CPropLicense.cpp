/*
 * Shows the text of License.txt in a read-only box, loading it when the page is initialised and
 * watching the box's focus events to place the caret.
 */
#include "YolFileBrowser/optionpages/CPropLicense.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <utility>

#include "common/ui/LicenseText.h"
#include "platform/win/Module.h"

CPropLicense::CPropLicense(std::filesystem::path folder, QWidget* parent)
    : CPropPage(QStringLiteral("Open source license"), parent),
      folder_(std::move(folder)),
      textEdit_(NamedControl(new QPlainTextEdit(this), 1070)) {
  setObjectName(QStringLiteral("511"));
  textEdit_->setReadOnly(true);
  // Without this the box's focus events would not reach eventFilter below.
  textEdit_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textEdit_);
}

CPropLicense::CPropLicense() : CPropLicense(platform::ProgramFolder()) {}

void CPropLicense::OnInitDialog() { textEdit_->setPlainText(ReadLicenseText(folder_ / "License.txt")); }

bool CPropLicense::eventFilter(QObject* watched, QEvent* event) {
  // Focus puts the caret at the start instead of selecting the whole text.
  if (watched == textEdit_ && event->type() == QEvent::FocusIn) {
    // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
    QTextCursor start = textEdit_->textCursor();
    start.movePosition(QTextCursor::Start);
    textEdit_->setTextCursor(start);
    textEdit_->ensureCursorVisible();
  }
  // The focus event is not swallowed here; the base class decides, as for other events.
  return CPropPage::eventFilter(watched, event);
}
