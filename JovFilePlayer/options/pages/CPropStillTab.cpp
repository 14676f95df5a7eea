/*
 * Edits the text shown under each still image and whether stills are picked for export with check
 * boxes. The two settings are independent, so neither control follows the other; OnInitDialog
 * loads them and WriteValues stores them.
 */
#include "JovFilePlayer/options/pages/CPropStillTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropStillTab::CPropStillTab(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("Record information::Still image tab"), parent),
      settings_(settings),
      textBox_(ValueList(this, 1046)),
      checkBoxesCheck_(CheckBox(this, 1066, "Use checkboxes to select still images for export")) {
  setObjectName(QStringLiteral("484"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Information to be displayed below the still image."), this));
  layout->addWidget(textBox_);
  layout->addWidget(checkBoxesCheck_);
  layout->addStretch(1);
}

void CPropStillTab::OnInitDialog() {
  // The stored numbers skip 1 and 2, so they cannot be taken from the row index: "Timecode" is row
  // 1 but is stored as 3. New rows need a number of their own, not the next position.
  AddValueItems(*textBox_, {{QStringLiteral("File name"), 0},
                            {QStringLiteral("Timecode"), 3},
                            {QStringLiteral("Comment"), 4},
                            {QStringLiteral("Modified date"), 5}});
  SelectItemData(*textBox_, settings_->GetStillTextType());
  // Nonzero means on, and WriteValues stores the tick as 1 or 0.
  checkBoxesCheck_->setChecked(settings_->GetUseStillListCheckBox() != 0);
}

void CPropStillTab::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetStillTextType(textBox_->currentData().toInt());
  (void)settings_->SetUseStillListCheckBox(checkBoxesCheck_->isChecked() ? 1 : 0);
}
