#pragma once
// The operation buttons' pictures drawn in code, for a build whose
// resources lack them: player, copy, convert, delete, DVD-Video and live,
// each in its normal, hover, pushed and disabled look, 160 x 100 (twice the
// 96-DPI size, as the bitmap resources are).

#include <QPixmap>

#include "platform/win/Types.h"

// A null picture for an id that is not one of the panel's.
QPixmap DrawnTargetPanelPicture(UINT id);
