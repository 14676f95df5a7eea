/*
 * Compresses one 8-bit BGR picture to an open stream with libjpeg, one row at a time from the top.
 * The public function owns the codec struct and Compress does the work, with libjpeg's fatal
 * errors coming back through a long jump and turning into a false result.
 */
#include <csetjmp>
#include <cstdint>

#include "RovaTool/imagewriters/StillFileWriters.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// libjpeg ends a failed call through error_exit; it must not end the
// process, so it jumps back to the call.
struct ErrorJump {
  // Must stay the first member: libjpeg hands back a pointer to this manager, and JumpOnError
  // casts it to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr codec) { std::longjmp(reinterpret_cast<ErrorJump*>(codec->err)->jump, 1); }

void SetSubsampling(jpeg_compress_struct& codec, JpegSubsampling subsampling) {
  // Chroma is always 1x1, so the luma factors set the ratio: 1x1 is 4:4:4, 2x1 is 4:2:2 and 2x2 is
  // 4:2:0.
  codec.comp_info[0].h_samp_factor = subsampling == JpegSubsampling::Full ? 1 : 2;
  codec.comp_info[0].v_samp_factor = subsampling == JpegSubsampling::Both ? 2 : 1;
  for (int c = 1; c < 3; ++c) {
    codec.comp_info[c].h_samp_factor = 1;
    codec.comp_info[c].v_samp_factor = 1;
  }
}

// Only plain data lives here, so the jump skips no destructor.
[[nodiscard]] bool Compress(jpeg_compress_struct& codec, std::FILE* file, const RgbPicture& picture, int quality,
                            JpegSubsampling subsampling) {
  ErrorJump error;
  codec.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &JumpOnError;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  jpeg_stdio_dest(&codec, file);
  codec.image_width = static_cast<JDIMENSION>(picture.width);
  codec.image_height = static_cast<JDIMENSION>(picture.height);
  codec.input_components = 3;
  codec.in_color_space = JCS_EXT_BGR;
  // Reads the input colour space set above and resets tables and sampling factors, so quality and
  // subsampling have to follow it.
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  SetSubsampling(codec, subsampling);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.pixels + std::int64_t{picture.stride} * codec.next_scanline);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

}  // namespace

bool WriteJpegFile(std::FILE* file, const RgbPicture& picture, int quality, JpegSubsampling subsampling) {
  if (picture.sixteenBit) return false;
  jpeg_compress_struct codec{};
  return Compress(codec, file, picture, quality, subsampling);
}
