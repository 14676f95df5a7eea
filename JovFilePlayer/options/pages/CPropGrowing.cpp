/*
 * Edits the settings for files still being recorded: three indication switches, opening near the
 * end with its time, and automatic refresh. The constructor builds the controls, OnInitDialog
 * loads them and WriteValues stores them all, changed or not. The time from the end is divided by
 * 60 for display and multiplied by 60 for storing, and it is saved even when its check box is
 * clear.
 */
#include "JovFilePlayer/options/pages/CPropGrowing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropGrowing::CPropGrowing(IJovPlayerSetting* settings, IJovLogWriter* log, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Growing file"), parent),
      settings_(settings),
      log_(log),
      previewOsdCheck_(NamedControl(new QCheckBox(QStringLiteral("Show OSD on preview"), this), 1119)),
      timeCodeBackgroundCheck_(
          NamedControl(new QCheckBox(QStringLiteral("Change timecode background color"), this), 1122)),
      clipColorCheck_(NamedControl(new QCheckBox(QStringLiteral("Change clip display color on timeline"), this), 1123)),
      seekNearEndCheck_(NamedControl(
          new QCheckBox(QStringLiteral("Open near end position and move cursor when opening file"), this), 1120)),
      minutesLabel_(NamedControl(new QLabel(QStringLiteral("Time from end (minutes)"), this), 1126)),
      minutesEdit_(NumberEdit(this, 1121, 1, 9999)),
      autoRefreshCheck_(NamedControl(
          new QCheckBox(
              QStringLiteral("Automatically update to latest state when reaching end of recording during playback"),
              this),
          1066)) {
  setObjectName(QStringLiteral("529"));
  auto* indication = new QGroupBox(QStringLiteral("Recording indication"), this);
  // This layout belongs to the group box, so adding the three check boxes moves them from the
  // page, their first parent, to the group. They are then shown, hidden and deleted with it.
  auto* boxes = new QVBoxLayout(indication);
  boxes->addWidget(previewOsdCheck_);
  boxes->addWidget(timeCodeBackgroundCheck_);
  boxes->addWidget(clipColorCheck_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(indication);
  layout->addWidget(seekNearEndCheck_);
  // The row starts without a parent; addLayout below hands it to the page's layout, which then
  // owns it.
  auto* row = new QHBoxLayout();
  row->addWidget(minutesLabel_);
  row->addWidget(minutesEdit_);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addWidget(autoRefreshCheck_);
  layout->addStretch(1);
}

void CPropGrowing::OnInitDialog() {
  // Nonzero means checked here and in the other switches, and saving reduces each to 1 or 0.
  previewOsdCheck_->setChecked(settings_->GetRecordIndicatePreviewOSD() != 0);
  timeCodeBackgroundCheck_->setChecked(settings_->GetRecordIndicateTimeCodeBG() != 0);
  clipColorCheck_->setChecked(settings_->GetRecordIndicateTLClipColor() != 0);
  seekNearEndCheck_->setChecked(settings_->GetSeekNearEndAtOpen() != 0);
  // Whole minutes: a stored 150 seconds reads 2 and is written back as 120.
  minutesEdit_->setValue(settings_->GetSeekNearEndTimeSecAtOpen() / 60);
  autoRefreshCheck_->setChecked(settings_->GetAutoRefreshAtReachEnd() != 0);
  // Comes after seekNearEndCheck_ has its stored state, and covers the label as well as the
  // number, since both belong to that option.
  FollowCheckBox(*seekNearEndCheck_, {minutesLabel_, minutesEdit_});
}

void CPropGrowing::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetRecordIndicatePreviewOSD(previewOsdCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetRecordIndicateTimeCodeBG(timeCodeBackgroundCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetRecordIndicateTLClipColor(clipColorCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetSeekNearEndAtOpen(seekNearEndCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetSeekNearEndTimeSecAtOpen(minutesEdit_->value() * 60);
  (void)settings_->SetAutoRefreshAtReachEnd(autoRefreshCheck_->isChecked() ? 1 : 0);
}
