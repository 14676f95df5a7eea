/*
 * Lets the user pick a device for H.264 and one for HEVC from the probed encoders that the
 * product's features allow, and writes the picks to the general settings. The constructor only
 * lays out two empty lists; OnInitDialog fills them and selects the stored devices, and
 * WriteValues reads the picks back. Filling must come before writing, because an empty list has no
 * current data and would be stored as 0.
 */
#include "JovExEncode/proppages/CPropEncoder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <utility>

#include "JovExEncode/resources/ExEncodeStrings.h"

namespace {

// Product features that allow each hardware encoder.
constexpr INT kFeatureQuickSync = 29;
constexpr INT kFeatureNvenc = 30;
constexpr INT kFeatureVce = 31;

// Item data of the lists: the device numbers of "h264Encoder" and "hevcEncoder".
constexpr int kSoftware = 0;
// These numbers are stored in the settings as they are, so changing one would alter the meaning of
// choices already saved.
constexpr int kQuickSync = 1;
constexpr int kNvenc = 2;
constexpr int kVce = 3;

QString DialogText(const wchar_t* english, const wchar_t* japanese) {
  return QString::fromStdWString(ExEncodeDialogText(english, japanese));
}

// The device travels as item data because its position varies: with NVENC alone allowed, it stands
// at index 1 of the H.264 list but is stored as 2.
void AddDevice(QComboBox& box, UINT text, int device) {
  box.addItem(QString::fromStdWString(LoadExEncodeString(text)), device);
}

// A missing product counts as having no feature.
[[nodiscard]] bool Enabled(IJovProductPlayerSetting* product, INT feature) {
  return product && product->IsPlayerFeatureEnabled(feature) != FALSE;
}

}  // namespace

CPropEncoder::CPropEncoder(std::shared_ptr<CExSetting> settings, IJovProductPlayerSetting* product,
                           HardwareEncoders probed, QWidget* parent)
    : CPropPage(QStringLiteral("Exporter::Enocde video::Hardware acceleration"), parent),
      settings_(std::move(settings)),
      product_(product),
      probed_(probed),
      h264_(NamedControl(new QComboBox(this), 6028)),
      hevc_(NamedControl(new QComboBox(this), 6029)) {
  setObjectName(QStringLiteral("106"));
  setWindowTitle(Title());
  auto* layout = new QFormLayout(this);
  auto* intro = new QLabel(
      DialogText(L"Hardware acceleration of the graphics chip is available for some video formats.",
                 L"一部のビデオ形式ではグラフィックスチップのハードウェアアクセラレーションを利用できます。"),
      this);
  intro->setWordWrap(true);
  layout->addRow(intro);
  layout->addRow(new QLabel(
      DialogText(L"Please select the encoder to be used.", L"使用するエンコーダーを選択してください。"), this));
  layout->addRow(QStringLiteral("H.264"), h264_);
  layout->addRow(QStringLiteral("HEVC"), hevc_);
}

void CPropEncoder::OnInitDialog() {
  IJovProductPlayerSetting* product = product_.Get();
  const HardwareEncoders allowed = AllowedEncoders(probed_, Enabled(product, kFeatureQuickSync),
                                                   Enabled(product, kFeatureNvenc), Enabled(product, kFeatureVce));
  tinyxml2::XMLElement* general = settings_ ? settings_->GetGeneral() : nullptr;

  // Software is added unconditionally, so the H.264 list has an entry even when no hardware is
  // allowed.
  AddDevice(*h264_, kExStringSoftware, kSoftware);
  if (allowed.qsvH264) AddDevice(*h264_, kExStringQuickSync, kQuickSync);
  if (allowed.nvencH264) AddDevice(*h264_, kExStringNvenc, kNvenc);
  if (allowed.vceH264) AddDevice(*h264_, kExStringVce, kVce);
  SelectItemData(*h264_, settings_ ? settings_->GetInt(general, kExH264Encoder) : kExH264Encoder.defaultValue);

  if (allowed.qsvHevc) AddDevice(*hevc_, kExStringQuickSync, kQuickSync);
  if (allowed.nvencHevc) AddDevice(*hevc_, kExStringNvenc, kNvenc);
  if (allowed.vceHevc) AddDevice(*hevc_, kExStringVce, kVce);
  // HEVC has no software entry, so its list can stay empty. The placeholder then explains this in
  // a disabled box, and since it carries device 0, that is what WriteValues stores for HEVC.
  if (hevc_->count() == 0) {
    AddDevice(*hevc_, kExStringNoEncoders, kSoftware);
    hevc_->setCurrentIndex(0);
    hevc_->setEnabled(false);
  } else {
    SelectItemData(*hevc_, settings_ ? settings_->GetInt(general, kExHevcEncoder) : kExHevcEncoder.defaultValue);
  }
}

// The two values are written independently; a failure of the first does not keep the second from
// being tried.
void CPropEncoder::WriteValues() {
  if (!settings_) return;
  tinyxml2::XMLElement* general = settings_->GetGeneral();
  // A setting that cannot be written keeps the value before.
  (void)settings_->SetInt(general, kExH264Encoder.name, h264_->currentData().toInt());
  (void)settings_->SetInt(general, kExHevcEncoder.name, hevc_->currentData().toInt());
}
