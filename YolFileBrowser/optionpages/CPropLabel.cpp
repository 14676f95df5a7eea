/*
 * Edits label names and colours on private arrays that the constructor fills from the settings.
 * The colour side has no control of its own: an event filter turns a click on a swatch into
 * ChooseLabelColor, which changes the array and asks for a repaint, and paintEvent draws the
 * colours from the array. Names live in the line edits while the page is open and return to the
 * array in WriteValues, which then sends both arrays to the settings.
 */
#include "YolFileBrowser/optionpages/CPropLabel.h"

#include <QColor>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "platform/ui/Services.h"

namespace {

// Element i of both arrays belongs to label i. The array size follows kLabelCount, so a change of
// that count needs matching ids here.
constexpr std::array<UINT, CBrowserSetting::kLabelCount> kSwatchIds{1017, 1018, 1019, 1020, 1021};
constexpr std::array<UINT, CBrowserSetting::kLabelCount> kTitleIds{1048, 1053, 1054, 1055, 1056};

// Settings keep colours as 0x00BBGGRR.
QColor FromColorRef(COLORREF color) {
  // Red sits in the lowest byte: 0x000080FF gives red 255, green 128 and blue 0.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

CPropLabel::CPropLabel(std::shared_ptr<CBrowserSetting> setting, bool networkShared, QWidget* parent)
    : CPropPage(QStringLiteral("Browser window::Label"), parent),
      setting_(std::move(setting)),
      networkShared_(networkShared),
      networkNote_(NamedControl(
          new QLabel(QStringLiteral("The settings of color and name of the labels are shared on the network."), this),
          1167)) {
  setObjectName(QStringLiteral("323"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Color and name of the labels can be changed."), this), 0, 0, 1, 2);
  layout->addWidget(
      new QLabel(QStringLiteral("To change the color of the labels, click the color box and choose a color."), this), 1,
      0, 1, 2);
  for (size_t i = 0; i < kLabels; ++i) {
    const INT index = static_cast<INT>(i);
    titles_[i] = QString::fromWCharArray(setting_->GetLabelTitle(index));
    colors_[i] = setting_->GetLabelColor(index);
    // The swatch is an empty black frame; the page paints the colour into it.
    swatches_[i] = NamedControl(new QLabel(this), kSwatchIds[i]);
    swatches_[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatches_[i]->setFixedSize(40, 20);
    swatches_[i]->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the page watches the events of each swatch itself.
    swatches_[i]->installEventFilter(this);
    titleEdits_[i] = NamedControl(new QLineEdit(this), kTitleIds[i]);
    layout->addWidget(swatches_[i], static_cast<int>(i) + 2, 0);
    layout->addWidget(titleEdits_[i], static_cast<int>(i) + 2, 1);
  }
  layout->addWidget(networkNote_, static_cast<int>(kLabels) + 2, 0, 1, 2);
  layout->setRowStretch(static_cast<int>(kLabels) + 3, 1);
}

void CPropLabel::OnInitDialog() {
  networkNote_->setVisible(networkShared_);
  for (size_t i = 0; i < kLabels; ++i) titleEdits_[i]->setText(titles_[i]);
}

void CPropLabel::WriteValues() {
  for (size_t i = 0; i < kLabels; ++i) {
    titles_[i] = titleEdits_[i]->text();
    const INT index = static_cast<INT>(i);
    // The wide string is a temporary, so the pointer passed is valid only for the duration of this
    // call.
    setting_->SetLabelTitle(index, titles_[i].toStdWString().c_str());
    setting_->SetLabelColor(index, colors_[i]);
  }
}

void CPropLabel::ChooseLabelColor(int index) {
  const auto i = static_cast<size_t>(index);
  const std::optional<COLORREF> chosen =
      platform::ui::CurrentServices().colours->Pick(platform::ui::HandleOf(this), colors_[i]);
  // No value means that nothing was picked; the working colour stays and no repaint is needed.
  if (!chosen) return;
  colors_[i] = *chosen;
  // The whole page is repainted because the colour belongs to the page's own drawing, not to the
  // swatch.
  update();
}

void CPropLabel::paintEvent(QPaintEvent* event) {
  CPropPage::paintEvent(event);
  QPainter painter(this);
  // The swatches are direct children of the page, so their geometry is already in page
  // coordinates. Children are painted after their parent, which puts the black frame on top of the
  // fill.
  for (size_t i = 0; i < kLabels; ++i) painter.fillRect(swatches_[i]->geometry(), FromColorRef(colors_[i]));
}

bool CPropLabel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (size_t i = 0; i < kLabels; ++i) {
      if (watched == swatches_[i]) {
        ChooseLabelColor(static_cast<int>(i));
        // The click is used up here; other events go on to the base class.
        return true;
      }
    }
  }
  return CPropPage::eventFilter(watched, event);
}
