#pragma once
// JPEG pictures decoded by libjpeg straight into 32-bit pixels at the
// smallest of its scales that still covers the size asked for: the
// thumbnail workers' common case, without the full-size picture and without
// a conversion pass from 24-bit rows.
//
// Threads: any thread.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

#include "platform/win/Types.h"

// The picture at the smallest scale that is still as large as the picture
// fitted into fitInto with its aspect kept (fitInto empty: full size).
// nullopt when the bytes are no JPEG this path gives as RGB (CMYK and the
// like are left to another decoder); a null image when the picture is over
// pixelLimit or does not decode.
std::optional<QImage> DecodeScaledJpeg(const QByteArray& bytes, QSize fitInto, INT64 pixelLimit);
