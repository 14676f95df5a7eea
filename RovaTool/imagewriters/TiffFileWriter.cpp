/*
 * Writes a picture as an RGBA TIFF through libtiff, on a duplicate of the caller's descriptor. The
 * header fields are set first, then each BGRA row is reordered into one scratch row and written as
 * its own strip. A failure at any step returns false, and the unique_ptr closes the TIFF and the
 * duplicate with it.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include "RovaTool/imagewriters/StillFileWriters.h"

extern "C" {
#include <tiffio.h>
}

namespace {

struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// B, G, R, A to R, G, B, A, in samples of either width.
template <typename Sample>
void RgbaRow(const BYTE* source, INT width, std::vector<BYTE>& row) {
  // Swaps the first and third samples: 1, 2, 3, 4 becomes 3, 2, 1, 4. memcpy is used because the
  // byte buffer promises no alignment for 16-bit samples.
  for (INT x = 0; x < width; ++x) {
    Sample pixel[4];
    std::memcpy(pixel, source + sizeof(pixel) * static_cast<std::size_t>(x), sizeof(pixel));
    const Sample rgba[4]{pixel[2], pixel[1], pixel[0], pixel[3]};
    std::memcpy(row.data() + sizeof(rgba) * static_cast<std::size_t>(x), rgba, sizeof(rgba));
  }
}

}  // namespace

bool WriteTiffFile(int descriptor, const RgbPicture& picture, bool lzw) {
  // TIFFClose closes the descriptor it was given, which belongs to the caller.
  const int own = dup(descriptor);
  if (own < 0) return false;
  // The name only labels libtiff's messages; the data goes to the descriptor.
  std::unique_ptr<TIFF, TiffClose> tiff(TIFFFdOpen(own, "still.tif", "w"));
  if (!tiff) {
    // A failed open has not taken over the descriptor, so it is closed here.
    close(own);
    return false;
  }
  const std::uint16_t bits = picture.sixteenBit ? 16 : 8;
  const std::uint16_t extra[1]{EXTRASAMPLE_UNASSALPHA};
  TIFF* const t = tiff.get();
  if (!TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(picture.width)) ||
      !TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(picture.height)) ||
      !TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits) || !TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4) ||
      !TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra) || !TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) ||
      !TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ||
      !TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) ||
      !TIFFSetField(t, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE) ||
      !TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1))
    return false;
  // The predictor tag belongs to the LZW codec, so it can be set only after the compression field
  // has selected that codec.
  if (lzw && !TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)) return false;
  // Four samples per pixel: a width of 100 needs 400 bytes at 8 bits and 800 at 16.
  std::vector<BYTE> row(std::size_t{4} * bits / 8 * static_cast<std::size_t>(picture.width));
  for (INT y = 0; y < picture.height; ++y) {
    const BYTE* source = picture.pixels + std::int64_t{picture.stride} * y;
    if (picture.sixteenBit)
      RgbaRow<std::uint16_t>(source, picture.width, row);
    else
      RgbaRow<std::uint8_t>(source, picture.width, row);
    if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
  }
  // Flushed here because TIFFClose returns nothing, so a late write error would go unnoticed.
  if (!TIFFFlush(t)) return false;
  return true;
}
