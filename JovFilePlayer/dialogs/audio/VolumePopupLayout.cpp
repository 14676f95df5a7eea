/*
 * Sizes the window around the two controls with 8-pixel gaps.
 */
#include "JovFilePlayer/dialogs/audio/VolumePopupLayout.h"

#include <algorithm>

VolumePopupLayout MakeVolumePopupLayout(QRect anchor, QSize button, QSize slider, QSize frame) {
  const int height = std::max(button.height(), slider.height()) + frame.height() + 16;
  const int width = button.width() + slider.width() + frame.width() + 24;
  const int inner = height - frame.height();
  VolumePopupLayout layout;
  // With both controls 24 high and no frame, height is 40; an anchor top of 500 puts the window at
  // 452, leaving 8 pixels between.
  layout.window = QRect(anchor.left() - 8, anchor.top() - height - 8, width, height);
  layout.button = QRect(QPoint(8, (inner - button.height()) / 2), button);
  layout.slider = QRect(QPoint(button.width() + 16, (inner - slider.height()) / 2), slider);
  return layout;
}
