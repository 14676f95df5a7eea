#include "JovFilePlayer/options/pages/CPropMovieTab.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropMovieTab::CPropMovieTab(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("Record information::Movie tab"), parent),
      settings_(settings),
      selectedOnlyCheck_(CheckBox(this, 1067, "Output only selected IN/OUT ranges")),
      checkBoxesCheck_(CheckBox(this, 1066, "Use checkboxes to select IN/OUT ranges for output")) {
  setObjectName(QStringLiteral("530"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(selectedOnlyCheck_);
  layout->addWidget(checkBoxesCheck_);
  layout->addStretch(1);
}

void CPropMovieTab::OnInitDialog() {
  selectedOnlyCheck_->setChecked(settings_->GetUseMovieExportSelectedInOut() != 0);
  checkBoxesCheck_->setChecked(settings_->GetUseMovieListCheckBox() != 0);
  FollowCheckBox(*selectedOnlyCheck_, {checkBoxesCheck_});
}

void CPropMovieTab::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetUseMovieExportSelectedInOut(selectedOnlyCheck_->isChecked() ? 1 : 0);
  // Kept while greyed, so it is back as it was when the ranges are selected again.
  (void)settings_->SetUseMovieListCheckBox(checkBoxesCheck_->isChecked() ? 1 : 0);
}
