#include "JovFilePlayer/lists/inout/JpegScaledDecode.h"

#include <csetjmp>
#include <cstdio>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decode, which then gives up.
struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1); }

void Silent(j_common_ptr) {}

bool IsJpeg(const QByteArray& bytes) {
  return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The largest of 8, 4, 2 and 1 whose picture still covers the full-size
// picture fitted into fitInto.
unsigned int ScaleDenominator(JDIMENSION width, JDIMENSION height, QSize fitInto) {
  if (fitInto.isEmpty()) return 1;
  const QSize atLeast = QSize(static_cast<int>(width), static_cast<int>(height)).scaled(fitInto, Qt::KeepAspectRatio);
  for (unsigned int denominator : {8U, 4U, 2U}) {
    const JDIMENSION scaledWidth = (width + denominator - 1) / denominator;
    const JDIMENSION scaledHeight = (height + denominator - 1) / denominator;
    if (scaledWidth >= static_cast<JDIMENSION>(atLeast.width()) &&
        scaledHeight >= static_cast<JDIMENSION>(atLeast.height()))
      return denominator;
  }
  return 1;
}

// The decode itself, apart from the caller so that nothing with a
// destructor lives in the frame longjmp returns to.
[[nodiscard]] bool Decode(jpeg_decompress_struct& info, JumpingErrors& errors, const QByteArray& bytes, QSize fitInto,
                          INT64 pixelLimit, QImage& picture, bool& handled) {
  if (setjmp(errors.back)) return false;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)
    return false;
  handled = true;
  if (INT64{info.image_width} * info.image_height > pixelLimit) return false;
  info.scale_num = 1;
  info.scale_denom = ScaleDenominator(info.image_width, info.image_height, fitInto);
  // On a little-endian machine QImage's RGB32 is blue, green, red, pad in memory.
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  picture = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
  if (picture.isNull()) return false;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 rows are written as BGRX bytes");

std::optional<QImage> DecodeScaledJpeg(const QByteArray& bytes, QSize fitInto, INT64 pixelLimit) {
  if (!IsJpeg(bytes)) return std::nullopt;
  jpeg_decompress_struct info{};
  JumpingErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = Silent;
  jpeg_create_decompress(&info);
  QImage picture;
  bool handled = false;
  const bool decoded = Decode(info, errors, bytes, fitInto, pixelLimit, picture, handled);
  jpeg_destroy_decompress(&info);
  if (!handled) return std::nullopt;
  if (!decoded) return QImage();
  return picture;
}
