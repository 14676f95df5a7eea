/*
 * Turns one decoded picture into the caller's planes in up to two steps. The resize first gives
 * the picture the descriptor's size in its own pixel format, then the converter changes the layout
 * to the descriptor's FourCC. The sample layout is looked up on the sized picture, and both
 * converter records share one colour description, so only layout, size and planes can differ
 * between them.
 */
#include "platform/codecsdk/engine/AvPictureCopy.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace platform::codecsdk {
namespace {

// The FourCC of a picture libavcodec hands out; 0 for a layout the
// converter does not read.
std::uint32_t FourccOfPicture(int format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
      return MakeFourCC('I', '4', '2', '0');
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
      return MakeFourCC('I', '4', '2', '2');
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
      return MakeFourCC('I', '4', '4', '4');
    case AV_PIX_FMT_YUV420P10LE:
      return MakeFourCC('W', '0', '1', '0');
    case AV_PIX_FMT_YUV422P10LE:
      return MakeFourCC('W', '2', '1', '0');
    case AV_PIX_FMT_YUV444P10LE:
      return MakeFourCC('W', '4', '1', '0');
    case AV_PIX_FMT_YUV420P12LE:
      return MakeFourCC('W', '0', '1', '2');
    case AV_PIX_FMT_YUV422P12LE:
      return MakeFourCC('W', '2', '1', '2');
    case AV_PIX_FMT_YUV444P12LE:
      return MakeFourCC('W', '4', '1', '2');
    case AV_PIX_FMT_GRAY8:
      return MakeFourCC('G', 'R', 'A', 'Y');
    default:
      return 0;
  }
}

// The YUVJ formats imply full range by themselves, so a YUVJ420P frame whose color_range is
// unspecified still counts as full. A plain YUV420P frame with an unspecified range counts as
// limited.
bool IsFullRange(const AVFrame& frame) {
  return frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ||
         frame.format == AV_PIX_FMT_YUVJ422P || frame.format == AV_PIX_FMT_YUVJ444P;
}

}  // namespace

std::uint32_t CopyAvPicture(UccConverter* converter, AvPictureResize& resize, const AVFrame& frame,
                            const McFrameDescriptor& descriptor) {
  // For a 1280x720 picture and a 1920x1080 descriptor this is the resize's own 1920x1080 frame,
  // which its next call may overwrite. When the sizes agree it is the decoder's frame itself, with
  // no copy made.
  const AVFrame* sized = resize.ToSize(frame, static_cast<int>(descriptor.width), static_cast<int>(descriptor.height));
  if (!sized) return 1;
  const AVFrame& picture = *sized;
  const std::uint32_t sourceFourCC = FourccOfPicture(picture.format);
  if (sourceFourCC == 0) return 1;
  UccFrame source{};
  source.fourCC = sourceFourCC;
  source.width = picture.width;
  source.height = picture.height;
  for (int i = 0; i < 3; ++i) {
    source.plane[i] = picture.data[i];
    source.stride[i] = picture.linesize[i];
  }
  source.colourPrimaries = picture.color_primaries;
  source.transferCharacteristics = picture.color_trc;
  source.matrixCoefficients = picture.colorspace;
  source.range = IsFullRange(picture) ? kUccRangeFull : kUccRangeLimited;
  source.progressive = !picture.interlaced_frame;
  // Starting from the source keeps primaries, transfer, matrix, range and the progressive flag
  // equal on both sides. The lines below replace the FourCC, the size and the planes.
  UccFrame destination = source;
  destination.fourCC = descriptor.fourCC;
  destination.width = static_cast<std::int32_t>(descriptor.width);
  destination.height = static_cast<std::int32_t>(descriptor.height);
  for (int i = 0; i < 3; ++i) {
    destination.plane[i] = descriptor.plane[i];
    destination.stride[i] = descriptor.stride[i];
  }
  destination.plane[3] = nullptr;
  destination.stride[3] = 0;
  UccSettings settings{};
  return converter && UccConvert(*converter, &destination, &source, &settings) == 0 ? 0 : 1;
}

}  // namespace platform::codecsdk
