#pragma once
// The list bar's button pictures drawn in code, for a build whose resources
// lack them: the presets panel's show and hide buttons, the thumbnail-size
// button, the six view buttons and the filter's clear button, each in its
// normal, pushed, hover and disabled look. Stored at twice the 96-DPI size,
// as the bitmap resources are.

#include <QPixmap>

#include "platform/win/Types.h"

// A null picture for an id that is not one of the bar's.
QPixmap DrawnClipListPanelPicture(UINT id);
