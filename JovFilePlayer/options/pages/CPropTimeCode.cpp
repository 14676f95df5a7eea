#include "JovFilePlayer/options/pages/CPropTimeCode.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

constexpr INT kFeatureThirtyHourClock = 10;
constexpr int kFormatWithFrames = 1;

}  // namespace

CPropTimeCode::CPropTimeCode(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Time code"), parent),
      product_(product),
      settings_(settings),
      formatBox_(ValueList(this, 1050)),
      startBox_(ValueList(this, 1036)) {
  setObjectName(QStringLiteral("493"));
  formatBox_->addItem(QStringLiteral("Hour, Minute, Second"));
  formatBox_->addItem(QStringLiteral("Hour, Minute, Second, Frame"));
  auto* form = new QFormLayout(this);
  form->addRow(new QLabel(QStringLiteral("Time code display format"), this), formatBox_);
  form->addRow(new QLabel(QStringLiteral("Start time of time code"), this), startBox_);
}

void CPropTimeCode::OnInitDialog() {
  if (product_->IsPlayerFeatureEnabled(kFeatureThirtyHourClock))
    AddValueItems(*startBox_, {{QStringLiteral("Relative time"), 0},
                               {QStringLiteral("Absolute time (24h)"), 1},
                               {QStringLiteral("Absolute time (30h)"), 2}});
  else
    AddValueItems(*startBox_, {{QStringLiteral("Relative time"), 0}, {QStringLiteral("Absolute time"), 1}});
  formatBox_->setCurrentIndex(settings_->GetRcCounterFrame() == 1 ? kFormatWithFrames : 0);
  SelectItemData(*startBox_, settings_->GetDisplayTimecodeMode());
}

void CPropTimeCode::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetRcCounterFrame(formatBox_->currentIndex() == kFormatWithFrames ? 1 : 0);
  (void)settings_->SetDisplayTimecodeMode(startBox_->currentData().toInt());
}
