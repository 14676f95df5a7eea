#pragma once
// Dialog units in pixels: layouts given in dialog-template units keep their
// proportions with the widget's font and the display scale.

#include <QSize>
#include <QWidget>

// Dialog units of the widget's font in pixels, as a dialog template maps them.
QSize DialogUnitsToPixels(const QWidget& widget, int widthDlu, int heightDlu);
