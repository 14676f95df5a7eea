/*
 * Edits the file format, interpolation and colour conversion of captured still images. The product
 * settings decide what is on offer: FillFormats leaves out formats whose features are off, and the
 * conversion box appears only with its own feature. OnInitDialog fills the lists before selecting
 * the stored values, and WriteValues stores the numbers of the selected rows. The conversion is
 * read and written under the same condition, so a hidden box leaves its setting alone.
 */
#include "JovFilePlayer/options/pages/CPropStillCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

constexpr INT kFeatureDeepFormats = 35;
constexpr INT kFeatureJpegXr = 36;
constexpr INT kFeatureBt2020Conversion = 37;

// A format with its stored number and the product features it needs; with both flags false it is
// always offered.
struct StillFormat {
  const char* text;
  int value;
  bool deep;
  bool jpegXr;
};

// The order is that of the list on screen, with variants beside their base format, and differs
// from the numbers: "JPEG (4:2:2)" comes second but is stored as 4. The last entry needs both
// features.
constexpr StillFormat kFormats[] = {
    {"JPEG", 1, false, false},   {"JPEG (4:2:2)", 4, false, false},
    {"TIFF", 2, false, false},   {"TIFF (48bit RGB)", 5, true, false},
    {"PNG", 3, false, false},    {"PNG (48bit RGB)", 6, true, false},
    {"JPEG XR", 7, false, true}, {"JPEG XR (48bit)", 8, true, true},
};

}  // namespace

CPropStillCapture::CPropStillCapture(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Still image capture"), parent),
      product_(product),
      settings_(settings),
      formatBox_(ValueList(this, 1082)),
      interpolationBox_(ValueList(this, 1081)),
      convertCheck_(CheckBox(this, 1066, "Converts to BT.709 for display when the video gamut is BT.2020.")) {
  setObjectName(QStringLiteral("491"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(new QLabel(QStringLiteral("Still image format"), this), formatBox_);
  form->addRow(new QLabel(QStringLiteral("Interpolation method"), this), interpolationBox_);
  layout->addLayout(form);
  layout->addWidget(convertCheck_);
  layout->addStretch(1);
}

bool CPropStillCapture::Feature(INT id) const { return product_->IsPlayerFeatureEnabled(id) != FALSE; }

// Each flag rules a format out only if its feature is off. With neither feature four formats
// remain: 1, 4, 2 and 3. With JPEG XR alone, 7 is added but 8 is not, as that also needs the deep
// formats.
void CPropStillCapture::FillFormats() {
  const bool deep = Feature(kFeatureDeepFormats);
  const bool jpegXr = Feature(kFeatureJpegXr);
  for (const StillFormat& format : kFormats)
    if ((deep || !format.deep) && (jpegXr || !format.jpegXr))
      formatBox_->addItem(QString::fromUtf8(format.text), format.value);
}

void CPropStillCapture::OnInitDialog() {
  FillFormats();
  AddValueItems(*interpolationBox_, {{QStringLiteral("None"), 0},
                                     {QStringLiteral("Upper field"), 1},
                                     {QStringLiteral("Lower field"), 2},
                                     {QStringLiteral("Frame"), 3}});
  // Matching by stored number is needed here because row positions shift with the features: "PNG"
  // is row 4 with deep formats and row 3 without them.
  SelectItemData(*formatBox_, settings_->GetStillFileFormatType());
  SelectItemData(*interpolationBox_, settings_->GetStillInterpolationType());
  const bool conversion = Feature(kFeatureBt2020Conversion);
  convertCheck_->setVisible(conversion);
  // Not even read when hidden: the getter stores the default of a missing key.
  if (conversion) convertCheck_->setChecked(settings_->GetStillConvertBT2020toBT709() != 0);
}

void CPropStillCapture::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetStillFileFormatType(formatBox_->currentData().toInt());
  (void)settings_->SetStillInterpolationType(interpolationBox_->currentData().toInt());
  // Asked again rather than remembered from OnInitDialog. When the feature is off the box holds no
  // loaded value, and the stored one must stay as it is.
  if (Feature(kFeatureBt2020Conversion))
    (void)settings_->SetStillConvertBT2020toBT709(convertCheck_->isChecked() ? 1 : 0);
}
