/*
 * Shows the contents of License.txt in a read-only text box, reading them when the page is
 * initialised rather than when it is constructed.
 */
#include "JovFilePlayer/options/pages/CPropLicense.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "common/ui/LicenseText.h"
#include "platform/win/Module.h"

CPropLicense::CPropLicense(IJovPlayerSetting* settings, std::filesystem::path folder, QWidget* parent)
    : CPropPage(QStringLiteral("Open source license"), parent),
      settings_(settings),
      folder_(std::move(folder)),
      textEdit_(NamedControl(new QPlainTextEdit(this), 1070)) {
  setObjectName(QStringLiteral("511"));
  textEdit_->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textEdit_);
}

// Delegates with the program folder as the place of the text; the parent falls back to the other
// constructor's default, nullptr.
CPropLicense::CPropLicense(IJovPlayerSetting* settings) : CPropLicense(settings, platform::ProgramFolder()) {}

void CPropLicense::OnInitDialog() { textEdit_->setPlainText(ReadLicenseText(folder_ / "License.txt")); }
