#pragma once
// The file formats of the still-image writer. Each writes one RGB picture
// to an open file and fails without throwing; the caller owns the file.

#include <cstdio>

#include "platform/win/Types.h"

// Rows of B, G, R, A samples (8 or 16 bits, little-endian), or of B, G, R
// bytes for the JPEG writer.
struct RgbPicture {
  const BYTE* pixels;
  INT width;
  INT stride;
  INT height;
  bool sixteenBit;
};

enum class JpegSubsampling { Full, Horizontal, Both };

// 32 bits per pixel, bottom-up rows.
[[nodiscard]] bool WriteBmpFile(std::FILE* file, const RgbPicture& picture);
// From BGR rows; quality 0 to 100.
[[nodiscard]] bool WriteJpegFile(std::FILE* file, const RgbPicture& picture, int quality, JpegSubsampling subsampling);
// RGBA, or RGB without alpha, 8 or 16 bits per component.
[[nodiscard]] bool WritePngFile(std::FILE* file, const RgbPicture& picture, bool alpha);
// RGBA with unassociated alpha, 8 or 16 bits per component, one strip per
// row; descriptor stays open.
bool WriteTiffFile(int descriptor, const RgbPicture& picture, bool lzw);
