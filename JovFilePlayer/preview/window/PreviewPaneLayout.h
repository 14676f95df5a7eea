#pragma once
// Where the preview pane's children go: the render window fills the pane
// but for the meter strip at the right (32 pixels times the scale), the
// strip starts below the overlay buttons, and the buttons stand at the top
// centre of the render area.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/win/Types.h"

struct PreviewPaneLayout {
  QPoint buttons;
  QRect render;
  QRect meter;
};

PreviewPaneLayout MakePreviewPaneLayout(QSize client, QSize button, float scaleX, float scaleY);

// Whether the first overlay button (the open information pane) shows; the
// second shows otherwise.
bool InformationPaneShown(INT contentWindowShow, INT contentWindowWidth);
