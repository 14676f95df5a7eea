#pragma once
// The pictures of overlay stills: a still file read within a size bound,
// and its pixels made ready to compose over a video frame's work image.

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Types.h"

// The largest still a job may name, per side: anything bigger is refused
// from its header, before its pixels are decoded.
constexpr int kMaxStillSide = 8192;

// The decoded still (PNG, JPEG, BMP, TIFF and what else Qt reads) as 32-bit
// ARGB; none for a path that is not a regular file, a damaged file, or one
// over the bound.
std::optional<QImage> LoadStillFile(const std::wstring& path);

// Rows of width x 4 bytes, top row first, B, G, R, A per pixel: the colour
// bytes at video levels (0..255 onto 16..235) and premultiplied, the alpha
// scaled by the opacity.
struct StillPixels {
  INT width = 0;
  INT height = 0;
  std::vector<BYTE> bytes;
};

// opacity in percent, 0 to 100.
StillPixels PrepareStillPixels(const QImage& still, INT opacity);

// The still drawn whole into width x height with smooth scaling, then
// prepared; none when that size is empty or over the bound.
std::optional<StillPixels> PrepareScaledStill(const QImage& still, INT width, INT height, INT opacity);
