#include <cstdint>

#include "RovaTool/imagewriters/StillFileWriters.h"

extern "C" {
#include <png.h>
}

namespace {

// libpng reports a failure by jumping back to png_jmpbuf; warnings are
// dropped rather than printed.
void IgnoreWarning(png_structp, png_const_charp) {}

// Only plain data lives here, so the jump skips no destructor.
bool Encode(png_structp codec, png_infop info, std::FILE* file, const RgbPicture& picture, bool alpha) {
  if (setjmp(png_jmpbuf(codec))) return false;
  png_init_io(codec, file);
  png_set_IHDR(codec, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               picture.sixteenBit ? 16 : 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(codec, info);
  png_set_bgr(codec);
  // Without alpha the rows' fourth samples are left out.
  if (!alpha) png_set_filler(codec, 0, PNG_FILLER_AFTER);
  // The rows hold little-endian samples; PNG stores big-endian ones.
  if (picture.sixteenBit) png_set_swap(codec);
  for (INT y = 0; y < picture.height; ++y) png_write_row(codec, picture.pixels + std::int64_t{picture.stride} * y);
  png_write_end(codec, nullptr);
  return true;
}

}  // namespace

bool WritePngFile(std::FILE* file, const RgbPicture& picture, bool alpha) {
  png_structp codec = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnoreWarning);
  if (!codec) return false;
  png_infop info = png_create_info_struct(codec);
  const bool written = info && Encode(codec, info, file, picture, alpha);
  png_destroy_write_struct(&codec, &info);
  return written;
}
