/*
 * Lays out the About box once, in the constructor, and paints it from that result. The picture
 * sizes, screen scale, text height and button size go into ComputeSplashLayout, which returns the
 * client size, the button's place and the rectangles that paintEvent fills. The font must exist
 * before the layout, because its line height is one of the inputs.
 */
#include "JovFilePlayer/dialogs/about/CDlgAbout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

constexpr int kFontPoints = 9;
constexpr int kFontWeight = 400;
const QColor kBackground(0x43, 0x43, 0x43);

}  // namespace

CDlgAbout::CDlgAbout(AboutContent content, QWidget* parent) : QDialog(parent), content_(std::move(content)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("About"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  ok->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: #434343; border: 1px solid white; "
                     "padding: 2px 12px; }"));
  ok->adjustSize();
  float scaleX = 1.0F;
  float scaleY = 1.0F;
  GetDpiScale(platform::ui::HandleOf(this), scaleX, scaleY);
  // The scaled point size is cut to a whole number: at a scale of 1.25, 9 becomes 11.25 and 11 is
  // passed.
  CreateScaledUIFont(platform::ui::HandleOf(this), font_, static_cast<int>(kFontPoints * scaleX), kFontWeight);

  SplashLayoutInput input;
  input.picture = content_.picture.size();
  // An image that did not load has the size 0 x 0.
  input.picture200 = content_.picture200.size();
  input.scaleX = scaleX;
  input.scaleY = scaleY;
  input.lineHeight = QFontMetrics(font_).boundingRect(QString::fromStdWString(content_.versionText)).height();
  input.hasVersion = !content_.versionText.empty();
  input.hasLegal = !content_.legalText.empty();
  input.button = ok->size();
  layout_ = ComputeSplashLayout(input);
  ok->move(layout_.buttonTopLeft);
  // The size is fixed because the layout is not computed again on a resize.
  setFixedSize(layout_.client);
  connect(ok, &QPushButton::clicked, this, &CDlgAbout::accept);
}

int CDlgAbout::DoModal() {
  // Closing the box in any way other than accepting it, such as with Escape, gives IDCANCEL.
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgAbout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The image is stretched to the picture area, with smooth scaling switched on above.
  painter.drawImage(QRect(QPoint(0, 0), layout_.pictureArea), layout_.use200 ? content_.picture200 : content_.picture);
  painter.setFont(font_);
  painter.setPen(Qt::white);
  if (!layout_.versionRow.isNull()) {
    painter.drawText(layout_.versionRow, Qt::AlignLeft | Qt::AlignTop, QString::fromStdWString(content_.versionText));
  }
  if (!layout_.legalRow.isNull()) {
    painter.drawText(layout_.legalRow, Qt::AlignLeft | Qt::AlignTop, QString::fromStdWString(content_.legalText));
  }
}
