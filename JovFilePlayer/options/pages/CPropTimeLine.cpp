#include "JovFilePlayer/options/pages/CPropTimeLine.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

constexpr INT kFeatureRecordingInformation = 1;
constexpr int kJumpPeriods[] = {1, 5, 10, 30, 60, 300, 600, 1800, 3600};

QLabel* Label(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

QString JumpPeriodText(int seconds) {
  if (seconds < 60) return QStringLiteral("%1 second").arg(seconds);
  if (seconds < 3600) return QStringLiteral("%1 minute").arg(seconds / 60);
  return QStringLiteral("%1 hour").arg(seconds / 3600);
}

CPropTimeLine::CPropTimeLine(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Timeline"), parent),
      product_(product),
      settings_(settings),
      openBox_(ValueList(this, 1011)),
      seekBox_(ValueList(this, 1024)),
      jumpBox_(ValueList(this, 1012)),
      chapterBox_(ValueList(this, 1035)),
      thumbnailBox_(ValueList(this, 1038)),
      frameRateBox_(ValueList(this, 1036)),
      coverageBox_(ValueList(this, 1037)),
      form_(new QFormLayout(this)) {
  setObjectName(QStringLiteral("474"));
  form_->addRow(Label(this, "Behavior when a file is opened"), openBox_);
  form_->addRow(Label(this, "Behavior after seek during playback"), seekBox_);
  form_->addRow(Label(this, "Interval between front and rear jumps"), jumpBox_);
  form_->addRow(Label(this, "Chapter mark display settings"), chapterBox_);
  form_->addRow(Label(this, "Thumbnail preview"), thumbnailBox_);
  form_->addRow(NamedControl(Label(this, "Player frame rate when multiple frame rate files are mixed"), 1112),
                frameRateBox_);
  form_->addRow(NamedControl(Label(this, "Timeline coverage of Information Files"), 1111), coverageBox_);
}

bool CPropTimeLine::HasMixedRateRows() const {
  return product_->IsPlayerFeatureEnabled(kFeatureRecordingInformation) != FALSE;
}

void CPropTimeLine::OnInitDialog() {
  const bool feature = HasMixedRateRows();
  AddValueItems(*openBox_, {{QStringLiteral("Pause"), 1}, {QStringLiteral("Playback"), 0}});
  AddValueItems(*seekBox_, {{QStringLiteral("Pause"), 1}, {QStringLiteral("Playback"), 0}});
  for (int seconds : kJumpPeriods) jumpBox_->addItem(JumpPeriodText(seconds), seconds);
  if (feature)
    AddValueItems(*chapterBox_, {{QStringLiteral("Only marks at the time of recording"), 1},
                                 {QStringLiteral("Include additional still images"), 0}});
  else
    AddValueItems(*chapterBox_, {{QStringLiteral("Hide"), 1}, {QStringLiteral("Show"), 0}});
  AddValueItems(*thumbnailBox_, {{QStringLiteral("Hide"), 0},
                                 {QStringLiteral("Show (small)"), 1},
                                 {QStringLiteral("Show (medium)"), 2},
                                 {QStringLiteral("Show (Large)"), 3}});
  AddValueItems(*frameRateBox_,
                {{QStringLiteral("Set to higher frame rate"), 1}, {QStringLiteral("Set to lower frame rate"), 0}});
  AddValueItems(*coverageBox_, {{QStringLiteral("Only the section where the video file exists"), 0},
                                {QStringLiteral("From start to end of recording"), 1}});

  SelectItemData(*openBox_, settings_->GetPauseOnFileOpen());
  SelectItemData(*seekBox_, settings_->GetPauseAfterSeek());
  SelectItemData(*jumpBox_, settings_->GetTimelineJumpPeriodSec());
  SelectItemData(*chapterBox_, settings_->GetChapterMarkOriginalOnly());
  SelectItemData(*thumbnailBox_, settings_->GetTimelineThumbnailType());
  form_->setRowVisible(frameRateBox_, feature);
  form_->setRowVisible(coverageBox_, feature);
  // Not even read when hidden: the getters store the default of a missing key.
  if (!feature) return;
  SelectItemData(*frameRateBox_, settings_->GetUseHigherFrameRateInMixed());
  SelectItemData(*coverageBox_, settings_->GetHdxTimeLineApplySection());
}

void CPropTimeLine::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetPauseOnFileOpen(openBox_->currentData().toInt());
  (void)settings_->SetPauseAfterSeek(seekBox_->currentData().toInt());
  (void)settings_->SetTimelineJumpPeriodSec(jumpBox_->currentData().toInt());
  (void)settings_->SetChapterMarkOriginalOnly(chapterBox_->currentData().toInt());
  (void)settings_->SetTimelineThumbnailType(thumbnailBox_->currentData().toInt());
  if (!HasMixedRateRows()) return;
  (void)settings_->SetUseHigherFrameRateInMixed(frameRateBox_->currentData().toInt());
  (void)settings_->SetHdxTimeLineApplySection(coverageBox_->currentData().toInt());
}
