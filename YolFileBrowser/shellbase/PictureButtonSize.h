#pragma once
// The size a picture button takes: built-in pictures are stored at twice
// their 96-DPI size and halved, pictures from files keep their own size;
// both are multiplied by the DPI scale and truncated.

#include <QSize>

#include "platform/ui/Dpi.h"

QSize HalvedPictureSize(QSize picture, platform::ui::DpiScale scale);
QSize FullPictureSize(QSize picture, platform::ui::DpiScale scale);
