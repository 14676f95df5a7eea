/*
 * Offers two age formats in a drop-down list, whose entries carry the stored value as item data,
 * and reads and writes that value through the player settings.
 */
#include "YolFileBrowser/optionpages/CPropClipProp.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

CPropClipProp::CPropClipProp(std::shared_ptr<CBrowserSetting> setting, QWidget* parent)
    : CPropPage(QStringLiteral("Display informations::Clip properties"), parent),
      setting_(std::move(setting)),
      ageBox_(NamedControl(new QComboBox(this), 1305)) {
  setObjectName(QStringLiteral("738"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Age display format"), this));
  layout->addWidget(ageBox_);
  layout->addStretch();
}

void CPropClipProp::OnInitDialog() {
  ageBox_->addItem(QStringLiteral("Age at time of record"), 1);
  ageBox_->addItem(QStringLiteral("Current age"), 0);
  IJovPlayerSetting* player = setting_->GetPlayerSetting();
  // The lookup goes by value, not row: 1 is row 0 and 0 is row 1. Without player settings "Current
  // age" is selected; a stored value that is neither 0 nor 1 falls back to row 0.
  const int entry = ageBox_->findData(player ? player->GetIsAgeAtRecordDate() : 0);
  ageBox_->setCurrentIndex(entry >= 0 ? entry : 0);
}

void CPropClipProp::WriteValues() {
  IJovPlayerSetting* player = setting_->GetPlayerSetting();
  // A setting that cannot be written keeps the value before.
  if (player && ageBox_->currentIndex() >= 0) (void)player->SetIsAgeAtRecordDate(ageBox_->currentData().toInt());
}
