#pragma once
// The pixel work of the host Direct3D 9 device and its video processor:
// fills, RGB stretches, YUV-to-RGB conversion of a region and the textured
// strip. Every rectangle is clipped to its surface first, so nothing is read
// or written outside one.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/HostSurface9.h"
#include "platform/gfx/Nv12ToArgbBands.h"

struct SwsContext;

namespace platform::gfx {

class BandWorkers;

struct SurfaceView {
  BYTE* data;
  const HostSurfaceLayout& layout;
};

// A picture inside a surface: the whole surface, or one field of it.
struct PictureView {
  D3DFORMAT format;
  const BYTE* planes[2];
  INT pitches[2];
  INT width;
  INT height;
};

bool IsRgbFormat(D3DFORMAT format) noexcept;

PictureView WholePicture(const SurfaceView& surface);
// The field of an interlaced picture whose rows start at row first (0 or 1).
PictureView FieldPicture(const SurfaceView& surface, int first);

// Clips rect to the surface; false when nothing is left.
[[nodiscard]] bool ClipToSurface(RECT& rect, const HostSurfaceLayout& layout) noexcept;

// Clips rect to the picture and onto its chroma grid; false when nothing is
// left.
[[nodiscard]] bool ClipToPicture(RECT& rect, const PictureView& picture);

[[nodiscard]] HRESULT FillRgb(const SurfaceView& target, RECT rect, D3DCOLOR colour) noexcept;

// Fills rect less the part hole covers (at most four bands).
[[nodiscard]] HRESULT FillAround(const SurfaceView& target, const RECT& rect, RECT hole, D3DCOLOR colour);

// Bilinear; both surfaces RGB.
[[nodiscard]] HRESULT StretchRgb(const SurfaceView& source, RECT sourceRect, const SurfaceView& target,
                                 RECT targetRect);

// The converters a caller keeps between conversions (one for each band of
// rows converted at once, with the threads that convert them), made again
// only when the picture's size or format changes, and the picture-sized
// buffer a scaled RGB picture passes through: a fresh one costs more to
// fault in than the conversion.
class ConverterCache {
 public:
  ConverterCache();
  ~ConverterCache();
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;

  struct Free {
    void operator()(SwsContext* context) const;
  };
  // The copy of an RGB picture.
  std::unique_ptr<SwsContext, Free> rgb;
  // The threads that convert the bands of other YUV formats besides the
  // caller's.
  std::unique_ptr<BandWorkers> workers;
  std::vector<BYTE> scratch;
  Nv12ToArgbBands nv12;
};

// Converts sourceRect of picture into targetRect of an RGB target, scaled,
// with the exact matrix: within a level of the colour worked out in
// floating point. NV12 goes through Nv12ScaledToArgb, in bands of rows at
// once: at its own size as libswscale's bicubic route converts it, its
// chroma pairs repeated across and interpolated down the rows by the same
// cubic; at half its width and height each pixel from the average of its
// four luma samples and their shared chroma sample; at other sizes in one
// step. The other YUV formats, and NV12 too small for that converter's
// taps or shrunk more than sixteen times, go through ConvertYuvRowsToArgb
// in bands. An RGB picture is copied, and scaled bilinearly.
[[nodiscard]] HRESULT ConvertToRgb(ConverterCache& cache, const PictureView& picture, RECT sourceRect,
                                   const YuvMeaning& meaning, const SurfaceView& target, RECT targetRect);

// One corner of a pre-transformed, textured strip.
struct StripVertex {
  float x, y, z, rhw, u, v;
};
static_assert(sizeof(StripVertex) == 24);

// The pixels of target the strip below covers, clipped (empty when none);
// none when the corners do not make an upright rectangle.
std::optional<RECT> StripCover(const StripVertex (&corners)[4], const HostSurfaceLayout& target);

// Draws the four-vertex strip (top-left, top-right, bottom-left,
// bottom-right of an upright rectangle) into target, sampling texture
// bilinearly with clamped coordinates; pixel centres lie at whole
// coordinates, as Direct3D 9 puts them. A strip that shows the whole
// texture turned by a quarter turn or more, on whole pixels inside the
// target, is turned and scaled by libyuv through scratch, which the caller
// keeps.
[[nodiscard]] HRESULT DrawTexturedStrip(const SurfaceView& texture, const SurfaceView& target,
                                        const StripVertex (&corners)[4], std::vector<BYTE>& scratch);

}  // namespace platform::gfx
