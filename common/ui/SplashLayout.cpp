/*
 * Sizes the picture first, then places the rows and button either below it, with y moving down, or
 * over it, with y moving up from its bottom edge. A row left out does not move y, so the other
 * closes the gap.
 */
#include "common/ui/SplashLayout.h"

namespace {

int Scaled(int pixels, float scale) { return static_cast<int>(static_cast<float>(pixels) * scale); }

}  // namespace

SplashLayout ComputeSplashLayout(const SplashLayoutInput& input) {
  SplashLayout layout;
  // A 200 % picture is drawn at half its pixels times the scale, so it stays
  // sharp on any screen above 100 %.
  layout.use200 = input.scaleY > 1.0f && !input.picture200.isEmpty();
  if (layout.use200) {
    layout.pictureArea = {Scaled(input.picture200.width(), input.scaleX * 0.5f),
                          Scaled(input.picture200.height(), input.scaleY * 0.5f)};
  } else {
    layout.pictureArea = {Scaled(input.picture.width(), input.scaleX), Scaled(input.picture.height(), input.scaleY)};
  }
  const int width = layout.pictureArea.width();
  const int height = layout.pictureArea.height();
  const int margin = Scaled(12, input.scaleY);
  const int line = input.lineHeight;
  // Rows start one and a half lines apart: 24 pixels for a line height of 16.
  const int advance = 3 * line / 2;

  if (input.textLayout == 1) {
    int y = height + margin;
    if (input.hasVersion) {
      // A QRect made from two points includes both corners, hence the - 1: width 400 and margin 12
      // give columns 12 to 387, leaving 12 free on each side.
      layout.versionRow = QRect(QPoint(margin, y), QPoint(width - margin - 1, y + line - 1));
      y += advance;
    }
    if (input.hasLegal) {
      layout.legalRow = QRect(QPoint(margin, y), QPoint(width - margin - 1, y + line - 1));
      y += advance;
    }
    // After a row, y is half a line below that row's foot, and the button's foot is set there, so
    // the button shares the rows' height instead of adding its own.
    layout.buttonTopLeft = {width - margin - input.button.width(), y - input.button.height()};
    layout.client = {width, y + margin};
    return layout;
  }
  layout.buttonTopLeft = {width - input.button.width() - margin, height - input.button.height() - margin};
  int y = height - margin;
  // The legal row is the lower one, so it is placed first; the version row then sits one advance
  // higher, or takes its place when there is no legal text.
  if (input.hasLegal) {
    layout.legalRow = QRect(QPoint(margin, y - line), QPoint(width - margin - 1, y - 1));
    y -= advance;
  }
  if (input.hasVersion) layout.versionRow = QRect(QPoint(margin, y - line), QPoint(width - margin - 1, y - 1));
  layout.client = {width, height};
  return layout;
}
