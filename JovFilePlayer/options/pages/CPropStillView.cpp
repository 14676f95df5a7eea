#include "JovFilePlayer/options/pages/CPropStillView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

constexpr INT kFeatureStillClipping = 39;

}  // namespace

CPropStillView::CPropStillView(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("Record information::Still image tab::Still image viewer"), parent),
      product_(product),
      settings_(settings),
      fitRadio_(NamedControl(new QRadioButton(QStringLiteral("Fit to window size")), 1014)),
      actualRadio_(NamedControl(new QRadioButton(QStringLiteral("Actual size")), 1013)),
      clippingCheck_(CheckBox(this, 1025, "Use the still image cropping function.")) {
  setObjectName(QStringLiteral("408"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Initial display size for still images"), this);
  auto* sizes = new QVBoxLayout(group);
  sizes->addWidget(fitRadio_);
  sizes->addWidget(actualRadio_);
  layout->addWidget(group);
  layout->addWidget(clippingCheck_);
  layout->addStretch(1);
}

bool CPropStillView::HasClipping() const { return product_->IsPlayerFeatureEnabled(kFeatureStillClipping) != FALSE; }

void CPropStillView::OnInitDialog() {
  // Only a stored 1 fits the window; any other value shows the actual size.
  if (settings_->GetInitialStillSizefitToWindow() == 1)
    fitRadio_->setChecked(true);
  else
    actualRadio_->setChecked(true);
  const bool clipping = HasClipping();
  clippingCheck_->setVisible(clipping);
  // Not even read when hidden: the getter stores the default of a missing key.
  if (clipping) clippingCheck_->setChecked(settings_->GetUseStillClipping() != 0);
}

void CPropStillView::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetInitialStillSizefitToWindow(fitRadio_->isChecked() ? 1 : 0);
  if (HasClipping()) (void)settings_->SetUseStillClipping(clippingCheck_->isChecked() ? 1 : 0);
}
