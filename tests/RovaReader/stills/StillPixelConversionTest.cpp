// Decoded stills turned into the RGB layouts the still readers hand on:
// libswscale's vector code stores whole blocks of pixels, and none of them
// may land after the buffer the rows go to (4:2:0 pictures of widths that
// are no multiple of its block, among them ones as narrow as two pixels).

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <memory>
#include <vector>

#include "RovaReader/stills/StillImageDecoder.h"

namespace {

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// A picture of the format and size with every byte of its planes set.
std::unique_ptr<AVFrame, FrameFree> Picture(AVPixelFormat format, int width, int height) {
  std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
  if (!picture) return nullptr;
  picture->format = format;
  picture->width = width;
  picture->height = height;
  if (av_frame_get_buffer(picture.get(), 0) < 0) return nullptr;
  for (int plane = 0; plane < 4 && picture->buf[plane]; ++plane) {
    for (std::size_t i = 0; i < picture->buf[plane]->size; ++i)
      picture->buf[plane]->data[i] = static_cast<std::uint8_t>(i * 7 + 13);
  }
  return picture;
}

TEST(StillPixelConversionTest, NothingIsWrittenAfterTheRows) {
  struct Size {
    int width;
    int height;
  };
  const Size sizes[] = {{1000, 100}, {2, 6}, {13, 6}, {17, 17}, {30, 2}};
  const AVPixelFormat sources[] = {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_RGB24,
                                   AV_PIX_FMT_GRAY8};
  const AVPixelFormat targets[] = {AV_PIX_FMT_BGR24, AV_PIX_FMT_BGRA, AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA64LE};
  constexpr std::size_t kGuard = 256;
  constexpr BYTE kGuardByte = 0xA5;
  for (const Size size : sizes) {
    for (const AVPixelFormat source : sources) {
      const auto picture = Picture(source, size.width, size.height);
      ASSERT_TRUE(picture);
      for (const AVPixelFormat target : targets) {
        const INT pitch = (av_image_get_linesize(target, size.width, 0) + 3) / 4 * 4;
        const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(size.height);
        std::vector<BYTE> buffer(bytes + kGuard, kGuardByte);
        ASSERT_EQ(ConvertStillPixels(*picture, target, buffer.data(), pitch), S_OK);
        const std::vector<BYTE> guard(buffer.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.end());
        EXPECT_EQ(guard, std::vector<BYTE>(kGuard, kGuardByte))
            << size.width << "x" << size.height << " " << source << " to " << target;
      }
    }
  }
}

TEST(StillPixelConversionTest, APitchShorterThanARowIsRefused) {
  const auto picture = Picture(AV_PIX_FMT_YUVJ420P, 20, 4);
  ASSERT_TRUE(picture);
  std::vector<BYTE> buffer(20 * 3 * 4);
  EXPECT_EQ(ConvertStillPixels(*picture, AV_PIX_FMT_BGR24, buffer.data(), 20 * 3 - 1), E_FAIL);
}

}  // namespace
