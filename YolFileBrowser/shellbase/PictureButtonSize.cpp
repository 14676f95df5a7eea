/*
 * Computes button sizes in double and cuts to whole pixels once, after scaling.
 */
#include "YolFileBrowser/shellbase/PictureButtonSize.h"

namespace {

int Scaled(double length, float scale) { return static_cast<int>(length * static_cast<double>(scale)); }

}  // namespace

QSize HalvedPictureSize(QSize picture, platform::ui::DpiScale scale) {
  // Dividing by 2.0 keeps an odd size's half pixel: 41 at scale 2 gives 41, not 40.
  return QSize(Scaled(picture.width() / 2.0, scale.x), Scaled(picture.height() / 2.0, scale.y));
}

QSize FullPictureSize(QSize picture, platform::ui::DpiScale scale) {
  return QSize(Scaled(picture.width(), scale.x), Scaled(picture.height(), scale.y));
}
