/*
 * Edits a switch for running several instances and the number that goes with it. Both are loaded
 * in OnInitDialog and both are written back in WriteValues, whatever the state of the switch.
 */
#include "JovFilePlayer/options/pages/CPropMultiInstance.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropMultiInstance::CPropMultiInstance(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Multiple launch"), parent),
      settings_(settings),
      multipleCheck_(NamedControl(new QCheckBox(QStringLiteral("Allow multiple launch of applications."), this), 1080)),
      countEdit_(NumberEdit(this, 1079, 1, 99)) {
  setObjectName(QStringLiteral("518"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(multipleCheck_);
  auto* row = new QHBoxLayout();
  row->addWidget(NamedControl(new QLabel(QStringLiteral("Maximum number"), this), 1058));
  row->addWidget(countEdit_);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  layout->addWidget(NamedControl(
      new QLabel(QStringLiteral("This change will take effect after the application is restarted."), this), 1067));
}

void CPropMultiInstance::OnInitDialog() {
  // Any nonzero setting ticks the box, but WriteValues stores only 1 or 0, so a stored 2 would
  // come back as 1.
  multipleCheck_->setChecked(settings_->GetMultipleStartup() != 0);
  // A spin box clamps what it is given to its range, so a stored count outside that range is
  // shown, and later written, as the nearest limit.
  countEdit_->setValue(settings_->GetMultipleStartupCount());
  FollowCheckBox(*multipleCheck_, {countEdit_});
}

void CPropMultiInstance::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetMultipleStartup(multipleCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetMultipleStartupCount(countEdit_->value());
}
