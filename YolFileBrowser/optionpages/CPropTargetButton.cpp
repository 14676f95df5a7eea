/*
 * Builds one checkbox per row of a fixed button table and moves their states between the page and
 * the shared settings. Each row pairs a control id with a getter and a setter of CBrowserSetting,
 * so loading and saving are the same loop run in opposite directions. boxes_ runs parallel to
 * kButtons, and both loops rely on the shared index. Arranging only hides and moves boxes, so
 * hidden ones still take part in saving.
 */
#include "YolFileBrowser/optionpages/CPropTargetButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace {

constexpr INT kLiveButtonFeature = 13;
constexpr UINT kConvertId = 1225;
constexpr UINT kDvdVideoId = 1214;
constexpr UINT kLiveId = 1215;
// The boxes' places as the dialog template has them, before they are arranged.
constexpr int kBoxLeft = 12;
constexpr int kBoxPitch = 24;

}  // namespace

// The order fixes the boxes' places from top to bottom. The first two rows must be buttons that
// are never hidden, because ArrangeButtons measures the start and the spacing from them.
const std::array<CPropTargetButton::Button, 6> CPropTargetButton::kButtons{{
    {1223, "&Player", &CBrowserSetting::GetCutToolButtonEnable, &CBrowserSetting::SetCutToolButtonEnable},
    {1224, "&Copy", &CBrowserSetting::GetCopyButtonEnable, &CBrowserSetting::SetCopyButtonEnable},
    {kConvertId, "Co&nvert", &CBrowserSetting::GetConvertButtonEnable, &CBrowserSetting::SetConvertButtonEnable},
    {1202, "&Delete", &CBrowserSetting::GetDeleteButtonEnable, &CBrowserSetting::SetDeleteButtonEnable},
    {kDvdVideoId, "DVD-&Video", &CBrowserSetting::GetDvdVideoButtonEnable, &CBrowserSetting::SetDvdVideoButtonEnable},
    {kLiveId, "&Live", &CBrowserSetting::GetLiveButtonEnable, &CBrowserSetting::SetLiveButtonEnable},
}};

CPropTargetButton::CPropTargetButton(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                                     std::function<bool()> liveInstalled, QWidget* parent)
    : CPropPage(QStringLiteral("Browser window::Clip operation buttons"), parent),
      product_(product),
      setting_(std::move(setting)),
      liveInstalled_(std::move(liveInstalled)) {
  setObjectName(QStringLiteral("640"));
  // The boxes stand where the template puts them; ArrangeButtons moves them.
  auto* boxArea = new QWidget(this);
  // No layout manages these boxes, so each is sized and placed by hand; the box at index 3 starts
  // at 3 * 24 = 72. ArrangeButtons later reads the id back from the object name.
  for (size_t i = 0; i < kButtons.size(); ++i) {
    boxes_[i] = NamedControl(new QCheckBox(QString::fromUtf8(kButtons[i].text), boxArea), kButtons[i].id);
    boxes_[i]->adjustSize();
    boxes_[i]->move(kBoxLeft, static_cast<int>(i) * kBoxPitch);
  }
  // Without a layout the area has no size hint to offer the outer layout, so room for the six
  // rows, 6 * 24 = 144, is reserved here.
  boxArea->setMinimumHeight(static_cast<int>(kButtons.size()) * kBoxPitch);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("Clip operation buttons can be toggled between showing and hiding."), this));
  layout->addWidget(new QLabel(QStringLiteral("Put a check in the button which you want to show."), this));
  layout->addWidget(boxArea);
  layout->addStretch();
}

void CPropTargetButton::OnInitDialog() {
  for (size_t i = 0; i < kButtons.size(); ++i) boxes_[i]->setChecked((*setting_.*kButtons[i].get)() != 0);
  ArrangeButtons();
}

void CPropTargetButton::WriteValues() {
  for (size_t i = 0; i < kButtons.size(); ++i) (*setting_.*kButtons[i].set)(boxes_[i]->isChecked() ? 1 : 0);
}

void CPropTargetButton::ArrangeButtons() {
  // A null product or an empty function counts as not offered, and the installation is looked up
  // only when the product has the feature.
  const bool liveOffered =
      product_ && product_->IsFeatureEnabled(kLiveButtonFeature) && liveInstalled_ && liveInstalled_();
  std::vector<QCheckBox*> shown;
  for (QCheckBox* box : boxes_) {
    const UINT id = box->objectName().toUInt();
    if (id == kDvdVideoId || id == kConvertId || (id == kLiveId && !liveOffered))
      box->hide();
    else
      shown.push_back(box);
  }
  // Both values are read before anything moves. With Live offered, Player, Copy, Delete and Live
  // end at 0, 24, 48 and 72, which closes the gaps left by Convert and DVD-Video.
  const QPoint first = boxes_[0]->pos();
  const int pitch = boxes_[1]->pos().y() - first.y();
  for (size_t i = 0; i < shown.size(); ++i) shown[i]->move(first.x(), first.y() + static_cast<int>(i) * pitch);
}
