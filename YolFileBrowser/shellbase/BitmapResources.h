#pragma once
// The browser's button pictures by resource id. They come from the
// deliverable's Qt resources (":/YolFileBrowser/bitmaps/<id>.png"), a few
// simple ones are drawn here when the resources lack them; tests hand in
// pictures of their own. UI thread only.

#include <QPixmap>
#include <functional>

#include "platform/win/Types.h"

// The size popup's close cross.
inline constexpr UINT kCloseCrossBitmap = 568;

// A null pixmap for an id that has no picture.
using BitmapResourceLoader = std::function<QPixmap(UINT id)>;

QPixmap LoadBitmapResource(UINT id);
// Replaces the loader; an empty one restores the resource lookup. Returns
// the previous loader.
BitmapResourceLoader SetBitmapResourceLoader(BitmapResourceLoader loader);
