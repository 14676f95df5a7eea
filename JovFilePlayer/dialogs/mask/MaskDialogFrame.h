#pragma once
// What the two mask dialogs share: controls placed by the dialog units of
// their resources, the button-face background, the black preview area,
// the window rectangle as the player settings keep it, and Return, which
// never closes them. UI thread only.

#include <QRect>

#include "platform/win/Records.h"

class QWidget;

// The rectangle of x, y, width, height dialog units in pixels of dialog's font.
QRect DialogUnitRect(const QWidget& dialog, int x, int y, int width, int height);

// Paints dialog in the button-face colour and its minimum size 600 x 400
// pixels times its screen's scale.
void SetUpMaskDialog(QWidget& dialog);

// A black area, named by its control id, that holds the borrowed preview.
QWidget* NewPreviewArea(QWidget& dialog, int id);

void PlaceWindow(QWidget& dialog, const RECT& rect);
RECT WindowRectOf(const QWidget& dialog);

// Return and Enter pressed in dialog or any control it holds now do
// nothing, not even click the default button.
void SwallowEnterKeys(QWidget& dialog);
