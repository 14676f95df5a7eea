/*
 * Lays out emulated decoder surfaces and writes decoded libavcodec pictures into them.
 * SurfaceLayout computes pitch, chroma position and row count from format and size. WriteSurface
 * checks that the picture's chroma fits, scales a picture of another size, and lets SurfaceWriter
 * copy it row by row. Samples travel as 16-bit values and take their final width and bit position
 * when they are stored.
 */
#include "platform/hw/emulated/EmulatedSurface.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/hw/CudaDriver.h"

namespace platform::hw {

namespace {

constexpr unsigned int kPitchAlignment = 256;

bool IsWide(SurfaceFormat format) {
  return format == kSurfaceFormatP016 || format == kSurfaceFormatYUV444_16Bit || format == kSurfaceFormatP216;
}

bool IsPlanar444(SurfaceFormat format) {
  return format == kSurfaceFormatYUV444 || format == kSurfaceFormatYUV444_16Bit;
}

bool Is422(SurfaceFormat format) { return format == kSurfaceFormatNV16 || format == kSurfaceFormatP216; }

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct ScalerDeleter {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// The picture at width x height in its own pixel format.
FramePtr Scaled(const AVFrame& picture, int width, int height) {
  FramePtr scaled(av_frame_alloc());
  if (!scaled) return nullptr;
  scaled->format = picture.format;
  scaled->width = width;
  scaled->height = height;
  if (av_frame_get_buffer(scaled.get(), 0) < 0) return nullptr;
  const auto format = static_cast<AVPixelFormat>(picture.format);
  // Source and target share one pixel format, so only the size changes and the descriptor of the
  // original still fits the result.
  std::unique_ptr<SwsContext, ScalerDeleter> scaler(sws_getContext(picture.width, picture.height, format, width, height,
                                                                   format, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return nullptr;
  sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, scaled->data, scaled->linesize);
  return scaled;
}

class SurfaceWriter {
 public:
  // Keeps references to the picture, descriptor and layout, which must outlive the writer. The
  // depth of the first component serves for chroma too.
  SurfaceWriter(const AVFrame& picture, const AVPixFmtDescriptor& format, const SurfaceLayout& layout,
                std::uint8_t* surface)
      : picture_(picture), format_(format), layout_(layout), surface_(surface), line_(picture.width + 1) {
    depth_ = format.comp[0].depth;
  }

  void Luma(int width, int height) {
    for (int y = 0; y < height; ++y) Put(Read(0, y, width), layout_.pitch * static_cast<std::size_t>(y), width, 1);
  }

  // Interleaved U and V, or the two planes of 4:4:4; mid grey for a
  // picture without chroma.
  void Chroma(int width, int height) {
    // 4:2:0 halves both directions, 4:2:2 only the width. Halves round up, so an odd size keeps
    // its last column or row.
    const int chromaWidth = IsPlanar444(layout_.format) ? width : (width + 1) / 2;
    const int chromaHeight =
        layout_.format == kSurfaceFormatNV12 || layout_.format == kSurfaceFormatP016 ? (height + 1) / 2 : height;
    const std::size_t base = static_cast<std::size_t>(layout_.pitch) * layout_.chromaOffsetRows;
    for (int y = 0; y < chromaHeight; ++y) {
      for (int component = 1; component <= 2; ++component) {
        const std::vector<std::uint16_t> samples = ChromaRow(component, y, chromaWidth);
        const std::size_t row = static_cast<std::size_t>(layout_.pitch) * static_cast<std::size_t>(y);
        if (IsPlanar444(layout_.format)) {
          // Component 1 starts at base and component 2 at twice base, which puts the second plane
          // as far behind the first as that lies behind the luma.
          Put(samples, base * static_cast<std::size_t>(component) + row, chromaWidth, 1);
        } else {
          // U and V share a row: V starts one sample after U and both advance by two samples.
          Put(samples, base + row + (component - 1) * layout_.bytesPerSample, chromaWidth, 2);
        }
      }
    }
  }

 private:
  // The last argument asks for 16-bit elements whatever the depth of the picture. line_ is
  // overwritten by each call, so the row is returned as a copy.
  std::vector<std::uint16_t> Read(int component, int y, int width) {
    av_read_image_line2(line_.data(), const_cast<const std::uint8_t**>(picture_.data), picture_.linesize, &format_, 0,
                        y, component, width, 0, 2);
    return std::vector<std::uint16_t>(line_.begin(), line_.begin() + width);
  }

  std::vector<std::uint16_t> ChromaRow(int component, int y, int width) {
    if (format_.nb_components < 3) return std::vector<std::uint16_t>(static_cast<std::size_t>(width), Mid());
    return Read(component, y, width);
  }

  // Half of the sample range: 128 for 8 bits and 512 for 10.
  std::uint16_t Mid() const { return static_cast<std::uint16_t>(1u << (depth_ - 1)); }

  // Writes samples every step samples from offset.
  void Put(const std::vector<std::uint16_t>& samples, std::size_t offset, int width, int step) {
    // Wide surfaces hold samples in the high bits: a depth of 10 shifts by 6, so 1023 becomes
    // 0xFFC0, and a depth of 8 shifts by 8.
    const int shift = IsWide(layout_.format) ? 16 - depth_ : 0;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = offset + static_cast<std::size_t>(x * step) * layout_.bytesPerSample;
      const auto value = static_cast<std::uint16_t>(samples[static_cast<std::size_t>(x)] << shift);
      if (layout_.bytesPerSample == 1) {
        surface_[at] = static_cast<std::uint8_t>(value);
      } else {
        std::memcpy(surface_ + at, &value, 2);
      }
    }
  }

  const AVFrame& picture_;
  const AVPixFmtDescriptor& format_;
  const SurfaceLayout& layout_;
  std::uint8_t* const surface_;
  std::vector<std::uint16_t> line_;
  int depth_;
};

// Compares the subsampling shifts, since no chroma conversion takes place. A picture without
// chroma fits 4:2:0 surfaces only.
bool ChromaFits(const AVPixFmtDescriptor& format, SurfaceFormat surface) {
  if (format.nb_components < 3) return !IsPlanar444(surface) && !Is422(surface);
  if (IsPlanar444(surface)) return format.log2_chroma_w == 0 && format.log2_chroma_h == 0;
  if (Is422(surface)) return format.log2_chroma_w == 1 && format.log2_chroma_h == 0;
  return format.log2_chroma_w == 1 && format.log2_chroma_h == 1;
}

}  // namespace

SurfaceLayout::SurfaceLayout(SurfaceFormat surfaceFormat, unsigned int surfaceWidth, unsigned int surfaceHeight)
    : format(surfaceFormat), width(surfaceWidth), height(surfaceHeight), bytesPerSample(IsWide(surfaceFormat) ? 2 : 1) {
  // Rounds the row up to a multiple of 256 bytes: 1920 one-byte samples give 2048, while 1920
  // two-byte samples fill 3840, already a multiple.
  pitch = (width * bytesPerSample + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
  chromaOffsetRows = (height + 1) / 2 * 2;
  // For a height of 1080 this makes 3240 rows for 4:4:4, 2160 for 4:2:2 and 1620 for 4:2:0.
  if (IsPlanar444(format)) {
    rows = 3 * chromaOffsetRows;
  } else if (Is422(format)) {
    rows = 2 * chromaOffsetRows;
  } else {
    rows = chromaOffsetRows + (height + 1) / 2;
  }
}

// The surface must hold layout.Bytes() bytes. RGB pictures and failed scaling give false as well,
// and then nothing has been written.
bool WriteSurface(const AVFrame& picture, const SurfaceLayout& layout, int width, int height, std::uint8_t* surface) {
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
  if (!format || (format->flags & AV_PIX_FMT_FLAG_RGB) || !ChromaFits(*format, layout.format)) return false;
  FramePtr scaled;
  const AVFrame* source = &picture;
  if (picture.width != width || picture.height != height) {
    if (!(scaled = Scaled(picture, width, height))) return false;
    source = scaled.get();
  }
  SurfaceWriter writer(*source, *format, layout, surface);
  // Clips to the layout, so a requested size larger than the surface does not write past its rows
  // and columns.
  const int columns = std::min(width, static_cast<int>(layout.width));
  const int rows = std::min(height, static_cast<int>(layout.height));
  writer.Luma(columns, rows);
  writer.Chroma(columns, rows);
  return true;
}

}  // namespace platform::hw
