#pragma once
// The pictures of the in/out list: the thumbnail size at a display scale and
// the loading of a picture file into a thumbnail of that size. Overlay
// images come from the paths in in/out files, which may name anything: only
// a regular file below the size cap is read, and its header must give a
// sane size before it is decoded.
//
// Threads: any thread.

#include <QImage>
#include <QSize>
#include <memory>
#include <string>

#include "platform/win/Types.h"

// No picture file larger than this is read.
inline constexpr INT64 kInOutPictureFileLimit = INT64{64} << 20;
// Nor one whose header gives more pixels than this.
inline constexpr INT64 kInOutPicturePixelLimit = INT64{64} << 20;

// int(sx x 30 x 96 / 72) x int(sy x 30): 40 x 30 at 96 DPI.
QSize InOutThumbnailSize(float scaleX, float scaleY);

// The picture on black, scaled smoothly to fit with its aspect kept, centred.
std::shared_ptr<QImage> FitThumbnail(const QImage& picture, QSize size);

// The picture file fitted into size; null for a file that is missing, not a
// regular file, over a limit or that does not decode.
std::shared_ptr<QImage> LoadThumbnailPicture(const std::wstring& path, QSize size);
