/*
 * Shows the naming choice for exports of several channels and the switch that extends it to a
 * single channel, both kept in the general settings. The constructor makes the controls,
 * OnInitDialog fills them from the settings, and WriteValues stores their state. The combo box
 * must be filled before it is written, since without items its current data converts to 0, which
 * is neither of the two choices.
 */
#include "JovExEncode/proppages/CPropFileName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "JovExEncode/resources/ExEncodeStrings.h"

namespace {

QString DialogText(const wchar_t* english, const wchar_t* japanese) {
  return QString::fromStdWString(ExEncodeDialogText(english, japanese));
}

}  // namespace

CPropFileName::CPropFileName(std::shared_ptr<CExSetting> settings, QWidget* parent)
    : CPropPage(QStringLiteral("Exporter::Enocde video::Naming convention"), parent),
      settings_(std::move(settings)),
      naming_(NamedControl(new QComboBox(this), 6044)),
      sameForOneChannel_(
          NamedControl(new QCheckBox(DialogText(L"Use the same naming convention for output on only one channel.",
                                                L"1 チャンネルのみの出力でも同じ命名規則を使用する。"),
                                     this),
                       6040)) {
  setObjectName(QStringLiteral("6008"));
  setWindowTitle(Title());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(DialogText(L"Naming conventions for encoding multiple channels at once.",
                                          L"複数のチャンネルを同時にエンコードするときの命名規則。"),
                               this));
  layout->addWidget(naming_);
  layout->addWidget(sameForOneChannel_);
  layout->addStretch();
}

void CPropFileName::OnInitDialog() {
  // The stored value is the item data, 1 or 2, not the list position, 0 or 1.
  naming_->addItem(QString::fromStdWString(LoadExEncodeString(kExStringAppendChannelName)), 1);
  naming_->addItem(QString::fromStdWString(LoadExEncodeString(kExStringAppendChannelNumber)), 2);
  // Without settings the page still shows both choices, with the first one current and the box
  // unchecked.
  if (!settings_) return;
  tinyxml2::XMLElement* general = settings_->GetGeneral();
  SelectItemData(*naming_, settings_->GetInt(general, kExMultiTrackFileNaming));
  // Nonzero reads as checked, while WriteValues stores 1: a stored 5 checks the box and becomes 1.
  sameForOneChannel_->setChecked(settings_->GetInt(general, kExIsSameSingleTrackFileNaming) != 0);
}

void CPropFileName::WriteValues() {
  if (!settings_) return;
  tinyxml2::XMLElement* general = settings_->GetGeneral();
  // A setting that cannot be written keeps the value before.
  (void)settings_->SetInt(general, kExMultiTrackFileNaming.name, naming_->currentData().toInt());
  (void)settings_->SetInt(general, kExIsSameSingleTrackFileNaming.name, sameForOneChannel_->isChecked() ? 1 : 0);
}
