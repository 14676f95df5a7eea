/*
 * Computes the pane's child geometry from sizes and scales alone, touching no widget.
 */
#include "JovFilePlayer/preview/window/PreviewPaneLayout.h"

PreviewPaneLayout MakePreviewPaneLayout(QSize client, QSize button, float scaleX, float scaleY) {
  const float strip = 32.0f * scaleX;
  PreviewPaneLayout layout;
  // With a client width of 832, a button of 100 and scale 1, x is (832 - 132) / 2 = 350, the
  // middle of the 800 left of the strip.
  layout.buttons =
      QPoint(static_cast<int>((static_cast<float>(client.width()) - (static_cast<float>(button.width()) + strip)) / 2),
             static_cast<int>(4.0f * scaleY));
  layout.render = QRect(0, 0, static_cast<int>(static_cast<float>(client.width()) - strip), client.height());
  // Leaves 4 scaled pixels above and below the button.
  const int meterTop = static_cast<int>(static_cast<float>(button.height()) + 8.0f * scaleY);
  layout.meter = QRect(static_cast<int>(static_cast<float>(client.width()) - strip), meterTop, static_cast<int>(strip),
                       client.height() - meterTop);
  return layout;
}

bool InformationPaneShown(INT contentWindowShow, INT contentWindowWidth) {
  return contentWindowShow != 0 && contentWindowWidth != 0;
}
