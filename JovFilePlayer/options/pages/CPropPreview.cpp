/*
 * Edits how the preview is drawn, taking its values from the player settings and asking the
 * product settings whether the colour conversion is on offer. OnInitDialog fills both lists before
 * selecting the stored values, and WriteValues sends the item data of the selected rows back. The
 * colour conversion box is shown, loaded and written only if HasColorConversion() says so, which
 * keeps a hidden box from touching its setting.
 */
#include "JovFilePlayer/options/pages/CPropPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

// Number of the product feature that unlocks the conversion box here. The still capture page tests
// another number, 37, for its own conversion, so the two can differ.
constexpr INT kFeatureBt2020Conversion = 23;
// Older versions stored 9 for the second deinterlacing mode, which is 10 now.
constexpr INT kOldDeinterlaceType2 = 9;
// Used both as the item data of the "Type 2" row and as the replacement for the old number, so the
// mapped value matches a row in the list.
constexpr INT kDeinterlaceType2 = 10;

}  // namespace

CPropPreview::CPropPreview(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Preview"), parent),
      product_(product),
      settings_(settings),
      deinterlaceBox_(ValueList(this, 1076)),
      pauseFieldBox_(ValueList(this, 1077)),
      vsyncCheck_(CheckBox(this, 1018, "Synchronize preview update timing with vertical synchronization of display.")),
      colorConvertCheck_(CheckBox(this, 1066, "Converts to BT.709 for display when the video gamut is BT.2020.")) {
  setObjectName(QStringLiteral("107"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(new QLabel(QStringLiteral("Deinterlacing"), this), deinterlaceBox_);
  form->addRow(new QLabel(QStringLiteral("Pause field"), this), pauseFieldBox_);
  layout->addLayout(form);
  layout->addWidget(vsyncCheck_);
  layout->addWidget(colorConvertCheck_);
  layout->addStretch(1);
  layout->addWidget(NamedControl(
      new QLabel(QStringLiteral("Deinterlacing process has different effects depending on the graphics chip installed"),
                 this),
      1067));
  layout->addWidget(NamedControl(
      new QLabel(QStringLiteral("If you do not get good results, change the deinterlacing mode"), this), 1069));
}

// Loading and writing both ask through this method, so they apply the same condition to the
// conversion setting.
bool CPropPreview::HasColorConversion() const {
  return product_->IsPlayerFeatureEnabled(kFeatureBt2020Conversion) != FALSE;
}

void CPropPreview::OnInitDialog() {
  // The attached numbers are the stored values and follow no row order: the first row writes 266,
  // the last one 0. Rows can be moved freely, but their numbers must stay.
  AddValueItems(*deinterlaceBox_, {{QStringLiteral("Deinterlacing (Type 1)"), 266},
                                   {QStringLiteral("Deinterlacing (Type 2)"), kDeinterlaceType2},
                                   {QStringLiteral("None"), 1},
                                   {QStringLiteral("None (video processing disabled by graphics card)"), 0}});
  AddValueItems(*pauseFieldBox_, {{QStringLiteral("Upper field"), 0},
                                  {QStringLiteral("Lower field"), 1},
                                  {QStringLiteral("Frame interpolation"), 2},
                                  {QStringLiteral("Do nothing"), 3}});
  const INT deinterlace = settings_->GetDeinterlaceType();
  // A stored 9 selects the "Type 2" row, and the next WriteValues then stores 10 in its place.
  // Other values pass through unchanged, so 266 still selects "Type 1".
  SelectItemData(*deinterlaceBox_, deinterlace == kOldDeinterlaceType2 ? kDeinterlaceType2 : deinterlace);
  SelectItemData(*pauseFieldBox_, settings_->GetPauseFieldType());
  vsyncCheck_->setChecked(settings_->GetVsyncPreview() != 0);
  const bool conversion = HasColorConversion();
  colorConvertCheck_->setVisible(conversion);
  // Not even read when hidden: the getter stores the default of a missing key.
  if (conversion) colorConvertCheck_->setChecked(settings_->GetColorConvertPreview() != 0);
}

void CPropPreview::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetDeinterlaceType(deinterlaceBox_->currentData().toInt());
  (void)settings_->SetPauseFieldType(pauseFieldBox_->currentData().toInt());
  (void)settings_->SetVsyncPreview(vsyncCheck_->isChecked() ? 1 : 0);
  // Without the feature the box was never loaded from the settings, so writing it would replace
  // the stored choice with a state the user neither saw nor set.
  if (HasColorConversion()) (void)settings_->SetColorConvertPreview(colorConvertCheck_->isChecked() ? 1 : 0);
}
