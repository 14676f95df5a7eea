/*
 * Offers two ways of showing an age and keeps the choice in the settings object: OnInitDialog
 * fills the list and selects the stored value, and WriteValues hands back the number attached to
 * the selected row.
 */
#include "JovFilePlayer/options/pages/CPropInfoTab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropInfoTab::CPropInfoTab(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("Record information::Information tab"), parent),
      settings_(settings),
      ageBox_(ValueList(this, 1117)) {
  setObjectName(QStringLiteral("527"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(new QLabel(QStringLiteral("Age display format"), this), ageBox_);
  layout->addLayout(form);
  layout->addStretch(1);
}

void CPropInfoTab::OnInitDialog() {
  // The rows are not in the order of their values: row 0 carries 1 and row 1 carries 0. Saving the
  // row index instead of the item data would swap the two choices.
  AddValueItems(*ageBox_, {{QStringLiteral("Age at time of record"), 1}, {QStringLiteral("Current age"), 0}});
  SelectItemData(*ageBox_, settings_->GetIsAgeAtRecordDate());
}

// A setting the document cannot take keeps its value before.
void CPropInfoTab::WriteValues() { (void)settings_->SetIsAgeAtRecordDate(ageBox_->currentData().toInt()); }
