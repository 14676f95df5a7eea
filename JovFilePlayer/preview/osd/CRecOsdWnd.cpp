/*
 * Draws the recording mark into the base class's picture, or leaves it transparent if the value,
 * the recording flag or the setting is off. The setting is read at each draw, so a change shows at
 * the next UpdateLayer.
 */
#include "JovFilePlayer/preview/osd/CRecOsdWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {

const QString kText = QStringLiteral(" REC");
constexpr int kDotLeft = 10;
constexpr QRgb kHalfBlack = 0x80000000;  // premultiplied
const QColor kRed(210, 70, 50);

}  // namespace

// The dot is sized from the base's font, ready by now: an ascent of 28 gives 19.6, rounded up to
// 20.
CRecOsdWnd::CRecOsdWnd(QWidget* parent, IJovPlayerSetting* settings)
    : COsdLayerWnd(parent, kText),
      settings_(settings),
      dotSize_(static_cast<INT>(std::ceil(QFontMetrics(IndicatorFont()).ascent() * 0.7))) {
  SetPictureSize(dotSize_);
}

void CRecOsdWnd::Draw(QImage& picture, INT value) {
  if (value == 0 || recording_ == 0 || !settings_ || settings_->GetRecordIndicatePreviewOSD() == 0) return;
  picture.fill(kHalfBlack);
  QPainter painter(&picture);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kRed);
  painter.drawEllipse(kDotLeft, (picture.height() - dotSize_) / 2, dotSize_, dotSize_);
  painter.setPen(kRed);
  painter.setFont(IndicatorFont());
  // The text starts at the dot's right edge; its leading space makes the gap.
  const int left = dotSize_ + kDotLeft;
  painter.drawText(QRect(left, 2, picture.width() - left, picture.height() - 4), Qt::AlignLeft | Qt::AlignVCenter,
                   kText);
}
