/*
 * Keeps an off-screen picture that UpdateLayer clears, has the derived class draw, and then shows
 * through a repaint. The base constructor only prepares the font and text size; a derived
 * constructor must call SetPictureSize before the first update, since that creates the picture and
 * fixes the window's size.
 */
#include "JovFilePlayer/preview/osd/COsdLayerWnd.h"

#include <QFontMetrics>
#include <QPainter>

#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Handle.h"

namespace {

constexpr int kFontPoints = 20;
constexpr int kFontWeight = 600;
constexpr int kHorizontalMargins = 20;
constexpr int kVerticalMargins = 4;

}  // namespace

COsdLayerWnd::COsdLayerWnd(QWidget* parent, const QString& widestText)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      scale_(platform::ui::GetDpiScale(platform::ui::HandleOf(this))) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  CreateScaledUIFont(platform::ui::HandleOf(this), font_, static_cast<int>(kFontPoints * scale_.x), kFontWeight);
  textSize_ = QFontMetrics(font_).boundingRect(QRect(), Qt::TextSingleLine, widestText).size();
}

void COsdLayerWnd::SetPictureSize(int extraWidth) {
  // With text 100 wide, scale 1.5 and 30 extra, the width is 100 + 30 + 30 = 160.
  const int width = static_cast<int>(static_cast<float>(textSize_.width()) + kHorizontalMargins * scale_.x +
                                     static_cast<float>(extraWidth));
  const int height = static_cast<int>(static_cast<float>(textSize_.height()) + kVerticalMargins * scale_.y);
  picture_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  picture_.fill(Qt::transparent);
  setFixedSize(width, height);
}

void COsdLayerWnd::UpdateLayer(INT x, INT y, INT value) {
  shownValue_ = value;
  move(x, y);
  // Draw may return without painting, so the previous picture has to be wiped first.
  picture_.fill(Qt::transparent);
  Draw(picture_, value);
  update();
}

void COsdLayerWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source mode copies the picture's alpha into the window instead of blending it over what is
  // already there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, picture_);
}
