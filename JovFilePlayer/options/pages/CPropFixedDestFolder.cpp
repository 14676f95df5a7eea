/*
 * Carries one application name between the player setting and a line edit. OnInitDialog shows the
 * stored text and WriteValues hands back the edited text without trimming or checking it. The wide
 * string made for the setter is a temporary that lives until the end of that call.
 */
#include "JovFilePlayer/options/pages/CPropFixedDestFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropFixedDestFolder::CPropFixedDestFolder(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("Exporter::Fixed destination"), parent),
      settings_(settings),
      appNameEdit_(NamedControl(new QLineEdit(this), 1051)) {
  setObjectName(QStringLiteral("501"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      QStringLiteral("Application name when querying the SORVAND server with fixed destination settings."), this);
  // Wrapping lets the long sentence break over several lines instead of forcing the page to its
  // full width.
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addWidget(appNameEdit_);
  layout->addStretch(1);
  layout->addWidget(
      NamedControl(new QLabel(QStringLiteral("Normally, there is no need to change this setting."), this), 1067));
  layout->addWidget(NamedControl(
      new QLabel(QStringLiteral("This change will take effect after the application is restarted."), this), 1069));
}

void CPropFixedDestFolder::OnInitDialog() {
  // No length is passed, so the text is read up to its terminating null.
  appNameEdit_->setText(QString::fromWCharArray(settings_->GetFixedDestFolderAppName()));
}

// Stored as typed, empty text included.
void CPropFixedDestFolder::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetFixedDestFolderAppName(appNameEdit_->text().toStdWString().c_str());
}
