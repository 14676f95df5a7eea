/*
 * Edits the thumbnail type and the two badge settings. The constructor builds the controls and
 * already reads the stored type; OnInitDialog loads the rest, fills the period box and hides the
 * type group if the product lacks that feature. The id of each radio button is the stored type
 * value itself, and the data of each period entry is its number of days, so WriteValues needs no
 * translation.
 */
#include "YolFileBrowser/optionpages/CPropThumbnail.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr INT kThumbnailTypeFeature = 17;
constexpr int kLongestBadgePeriod = 30;
// The entry a stored period without an entry falls back to: the fourth, "4".
constexpr int kFallbackPeriodIndex = 3;

// The group must already have a layout, since the button is added to it unchecked. value becomes
// the button's id in the button group: the third button has 2, so choosing it makes checkedId
// return 2, which is what gets stored.
QRadioButton* AddTypeButton(QGroupBox* group, QButtonGroup* buttons, const char* text, UINT id, int value) {
  auto* button = NamedControl(new QRadioButton(QString::fromUtf8(text), group), id);
  buttons->addButton(button, value);
  group->layout()->addWidget(button);
  return button;
}

}  // namespace

// thumbnailType_ is read through setting_ because the parameter has been moved from by then;
// setting_ must therefore stay declared before it. The badge controls start as null because their
// parent group is made only in the body.
CPropThumbnail::CPropThumbnail(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                               QWidget* parent)
    : CPropPage(QStringLiteral("Browser window::Thumbnail"), parent),
      product_(product),
      setting_(std::move(setting)),
      thumbnailType_(setting_->GetClipThumbnailType()),
      typeGroup_(NamedControl(new QGroupBox(QStringLiteral("Thumbnail type"), this), 1296)),
      typeButtons_(new QButtonGroup(this)),
      newBadgeCheck_(nullptr),
      newBadgeRule_(nullptr),
      newBadgeWithin_(nullptr),
      newBadgePeriod_(nullptr),
      clipBadgeCheck_(nullptr) {
  setObjectName(QStringLiteral("107"));
  // Installs itself as the group's layout, which AddTypeButton relies on, so it has to come first.
  new QVBoxLayout(typeGroup_);
  AddTypeButton(typeGroup_, typeButtons_, "Thumbnails &automatically generated", 1053, 0);
  AddTypeButton(typeGroup_, typeButtons_, "Thumbnails &contained in a video clip", 1054, 1);
  AddTypeButton(typeGroup_, typeButtons_, "&Both (Priority is given to the thumbnails contained in a video clip)", 1114,
                2);

  auto* badgeGroup = NamedControl(new QGroupBox(QStringLiteral("Badge"), this), 1297);
  newBadgeCheck_ = NamedControl(new QCheckBox(QStringLiteral("Add badges of \"NEW\""), badgeGroup), 1218);
  newBadgeRule_ = NamedControl(
      new QLabel(QStringLiteral("Add badges of \"NEW\" to the new clip icons under the conditions that"), badgeGroup),
      1221);
  newBadgeWithin_ = NamedControl(new QLabel(QStringLiteral("the creation date is within"), badgeGroup), 1222);
  newBadgePeriod_ = NamedControl(new QComboBox(badgeGroup), 1220);
  clipBadgeCheck_ = NamedControl(
      new QCheckBox(QStringLiteral("Display icon badges according to the type of clips"), badgeGroup), 1217);

  auto* periodRow = new QHBoxLayout;
  periodRow->addWidget(newBadgeWithin_);
  periodRow->addWidget(newBadgePeriod_);
  periodRow->addWidget(NamedControl(new QLabel(QStringLiteral("days."), badgeGroup), 1298));
  periodRow->addStretch();
  auto* badgeLayout = new QVBoxLayout(badgeGroup);
  badgeLayout->addWidget(newBadgeCheck_);
  badgeLayout->addWidget(newBadgeRule_);
  badgeLayout->addLayout(periodRow);
  badgeLayout->addWidget(clipBadgeCheck_);
  badgeLayout->addWidget(
      NamedControl(new QLabel(QStringLiteral("(ex. 3D clip, multi-channel clip)"), badgeGroup), 1299));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(typeGroup_);
  layout->addWidget(badgeGroup);
  layout->addStretch();
  connect(newBadgeCheck_, &QCheckBox::toggled, this, [this] { EnableNewBadgeControls(); });
}

void CPropThumbnail::OnInitDialog() {
  // A stored type without a button, such as 7, checks none and stays in thumbnailType_.
  if (QAbstractButton* type = typeButtons_->button(thumbnailType_)) type->setChecked(true);
  newBadgeCheck_->setChecked(setting_->GetDisplayNewIconBadge() != 0);
  clipBadgeCheck_->setChecked(setting_->GetDisplayClipIconBadge() != 0);

  // The entries must exist before findData looks for the stored period.
  for (int days = 1; days <= kLongestBadgePeriod; ++days) newBadgePeriod_->addItem(QString::number(days), days);
  // A stored 7 is found at index 6. A stored 45 gives -1, so index 3 is selected and the next
  // WriteValues stores 4 in its place.
  const int period = newBadgePeriod_->findData(setting_->GetDisplayNewIconBadgePeriod());
  newBadgePeriod_->setCurrentIndex(period >= 0 ? period : kFallbackPeriodIndex);
  // With a stored 0 the check box does not change and toggled stays silent, so the controls are
  // set here.
  EnableNewBadgeControls();
  ArrangeBadgeControls();
}

void CPropThumbnail::ArrangeBadgeControls() {
  // Without the choice the badge group moves up into the type group's place.
  typeGroup_->setVisible(product_ && product_->IsFeatureEnabled(kThumbnailTypeFeature));
}

void CPropThumbnail::WriteValues() {
  // checkedId is -1 when no button is checked; the type then goes back as it was loaded. A hidden
  // group still holds its checked button, so its value is kept as well.
  if (typeButtons_->checkedId() >= 0) thumbnailType_ = typeButtons_->checkedId();
  setting_->SetClipThumbnailType(thumbnailType_);
  setting_->SetDisplayNewIconBadge(newBadgeCheck_->isChecked() ? 1 : 0);
  setting_->SetDisplayNewIconBadgePeriod(newBadgePeriod_->currentData().toInt());
  setting_->SetDisplayClipIconBadge(clipBadgeCheck_->isChecked() ? 1 : 0);
}

void CPropThumbnail::EnableNewBadgeControls() {
  const bool enabled = newBadgeCheck_->isChecked();
  // The casts give the braced list one element type, without which it would not compile.
  for (QWidget* control : {static_cast<QWidget*>(newBadgeRule_), static_cast<QWidget*>(newBadgeWithin_),
                           static_cast<QWidget*>(newBadgePeriod_)}) {
    control->setEnabled(enabled);
  }
}
