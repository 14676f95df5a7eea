/*
 * Shows the duration setting as a two-item list. OnInitDialog copies the value from the shared
 * settings into the list and OnApply copies it back, so a selection has no effect until applied.
 */
#include "YolImHaldenContent/CPropRecDuration.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

CPropRecDuration::CPropRecDuration(std::shared_ptr<CImSetting> settings, IJovLogWriter* log, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), log_(log), source_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("Loading preset::Content file importer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Recording time source"), this));
  layout->addWidget(source_);
  layout->addStretch();
  layout->addWidget(new QLabel(QStringLiteral("When using movie file duration, clip detection may take longer"), this));
  layout->addWidget(new QLabel(QStringLiteral("as video files in the recording are analyzed in detail."), this));
  // The item data are the stored setting values themselves, so the order or wording can change
  // without touching the load and apply code.
  source_->addItem(QStringLiteral("Use recording time from content file"), 1);
  source_->addItem(QStringLiteral("Use movie file duration"), 0);
}

void CPropRecDuration::OnInitDialog() {
  const int found = source_->findData(settings_->IsUseRecordingTotalDuration());
  // findData gives -1 for an unlisted value such as 5, which then shows as the first item.
  source_->setCurrentIndex(found >= 0 ? found : 0);
}

void CPropRecDuration::OnApply() { settings_->SetUseRecordingTotalDuration(source_->currentData().toInt()); }
