/*
 * Chooses between the local disk and the folder of the video files as the place for new project
 * files, loading the choice in OnInitDialog and storing the selected row's number in WriteValues.
 */
#include "JovFilePlayer/options/pages/CPropProjectFile.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropProjectFile::CPropProjectFile(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Project file"), parent),
      settings_(settings),
      destinationBox_(ValueList(this, 1071)) {
  setObjectName(QStringLiteral("522"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(new QLabel(QStringLiteral("Project file creation location"), this), destinationBox_);
  layout->addLayout(form);
  layout->addStretch(1);
}

void CPropProjectFile::OnInitDialog() {
  // The numbers are what the setting stores. 0 is also what toInt() yields for a list with no
  // current row, so WriteValues would then store "Local disk".
  AddValueItems(*destinationBox_,
                {{QStringLiteral("Local disk"), 0}, {QStringLiteral("Same folder as the video files"), 1}});
  SelectItemData(*destinationBox_, settings_->GetProjectFileDestType());
}

// A setting the document cannot take keeps its value before.
void CPropProjectFile::WriteValues() {
  (void)settings_->SetProjectFileDestType(destinationBox_->currentData().toInt());
}
