/*
 * Edits a switch and a time limit that the setting keeps in seconds and the page shows in minutes.
 * Loading divides by 60 and saving multiplies by 60, so saving an untouched page can still round
 * the stored time down. The minutes are written whether or not the box is checked, so switching
 * the feature off does not discard the time.
 */
#include "JovFilePlayer/options/pages/CPropGeneral.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropGeneral::CPropGeneral(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings"), parent),
      settings_(settings),
      terminateCheck_(NamedControl(
          new QCheckBox(
              QStringLiteral("Automatically terminates when no operation is performed for a certain period of time."),
              this),
          1039)),
      minutesEdit_(NumberEdit(this, 1040, 1, 9999)),
      minutesLabel_(NamedControl(new QLabel(QStringLiteral("min"), this), 1042)) {
  setObjectName(QStringLiteral("487"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(terminateCheck_);
  auto* row = new QHBoxLayout();
  row->addWidget(minutesEdit_);
  row->addWidget(minutesLabel_);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
}

void CPropGeneral::OnInitDialog() {
  terminateCheck_->setChecked(settings_->GetUseAutoTermination() != 0);
  // Shown in whole minutes: a stored 90 seconds reads 1 and is written back as 60.
  minutesEdit_->setValue(settings_->GetAutoTerminationTimeSec() / 60);
  // The label is passed along with the number so that both follow the check box, whose stored
  // state has been set by now.
  FollowCheckBox(*terminateCheck_, {minutesEdit_, minutesLabel_});
}

void CPropGeneral::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetUseAutoTermination(terminateCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetAutoTerminationTimeSec(minutesEdit_->value() * 60);
}
