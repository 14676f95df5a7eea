/*
 * Shows a single checkbox for the clip information tooltip, filled from the shared settings in
 * OnInitDialog and written back only in WriteValues.
 */
#include "YolFileBrowser/optionpages/CPropTooltip.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <utility>

CPropTooltip::CPropTooltip(std::shared_ptr<CBrowserSetting> setting, QWidget* parent)
    : CPropPage(QStringLiteral("Display informations::Tooltip"), parent),
      setting_(std::move(setting)),
      tooltipCheck_(NamedControl(
          new QCheckBox(QStringLiteral("Display clip information tootip at thumbnails mousover"), this), 1247)) {
  setObjectName(QStringLiteral("659"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tooltipCheck_);
  layout->addStretch();
}

// Any nonzero stored value counts as on; WriteValues then stores it as 1.
void CPropTooltip::OnInitDialog() { tooltipCheck_->setChecked(setting_->GetDisplayClipInfoTooltip() != 0); }

void CPropTooltip::WriteValues() { setting_->SetDisplayClipInfoTooltip(tooltipCheck_->isChecked() ? 1 : 0); }
