/*
 * Shows three player settings as check boxes and writes them back when the page's values are
 * taken. OnInitDialog has to fill the boxes before WriteValues runs, because WriteValues stores
 * whatever state they hold. The product object decides only whether the preset box is visible, not
 * whether its value is saved.
 */
#include "JovFilePlayer/options/pages/CPropContents.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

constexpr INT kFeatureMultiplePresets = 13;

}  // namespace

CPropContents::CPropContents(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("Record information"), parent),
      product_(product),
      settings_(settings),
      stillTabCheck_(
          CheckBox(this, 1044, "Switch to the still image tab when the still image capture operation is performed.")),
      inOutTabCheck_(CheckBox(this, 1043, "Switch to the movie tab when IN/OUT editing operation is performed.")),
      presetsCheck_(
          CheckBox(this, 1132, "Enable management of multiple preset lists for still images and IN/OUT points.")) {
  setObjectName(QStringLiteral("488"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stillTabCheck_);
  layout->addWidget(inOutTabCheck_);
  layout->addWidget(presetsCheck_);
  layout->addStretch(1);
}

void CPropContents::OnInitDialog() {
  // Any nonzero setting checks its box, and writing stores 1 or 0, so a stored 2 would come back
  // as 1.
  stillTabCheck_->setChecked(settings_->GetChangeTabPageStill() != 0);
  inOutTabCheck_->setChecked(settings_->GetChangeTabPageInOut() != 0);
  // Read and written back even while hidden, so the stored value stays.
  presetsCheck_->setChecked(settings_->GetUseMultiEditingPreset() != 0);
  // Hiding leaves the checked state intact, which WriteValues depends on to return the loaded
  // value.
  presetsCheck_->setVisible(product_->IsPlayerFeatureEnabled(kFeatureMultiplePresets) != FALSE);
}

void CPropContents::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetChangeTabPageStill(stillTabCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetChangeTabPageInOut(inOutTabCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetUseMultiEditingPreset(presetsCheck_->isChecked() ? 1 : 0);
}
