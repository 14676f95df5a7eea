/*
 * Fills, stretches and converts pixels in host memory and draws textured rectangles, all on views
 * that pair a pointer with its format, size and pitch. Formats are checked and rectangles clipped
 * before offset pointers go to libyuv, libswscale or the band converters, and a rectangle with
 * nothing left counts as success. Conversion picks its route by format and size and keeps its
 * contexts, threads and scratch memory in a cache the caller holds. Strips that map whole pixels
 * exactly are rotated and scaled in one go; others are sampled pixel by pixel. The pointer helpers
 * check no bounds, so clipping has to come first.
 */
#include "platform/gfx/HostPictureOps.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <libyuv/planar_functions.h>
#include <libyuv/rotate_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gfx/BandWorkers.h"
#include "platform/gfx/ConversionBands.h"
#include "platform/gfx/YuvToArgb.h"

namespace platform::gfx {
namespace {

constexpr int kRgbBytes = 4;

// The 4:2:0 formats, where one chroma row serves two luma rows. YUY2 and UYVY halve chroma across
// the row only, so their rows need no pairing.
bool HalfHeightChroma(D3DFORMAT format) {
  return format == D3DFMT_NV12 || format == D3DFMT_P010 || format == D3DFMT_P016;
}

bool IsYuvFormat(D3DFORMAT format) {
  return format == D3DFMT_NV12 || format == D3DFMT_P010 || format == D3DFMT_P016 || format == D3DFMT_YUY2 ||
         format == D3DFMT_UYVY;
}

// The bytes of one pixel column of the first plane.
int FirstPlaneBytes(D3DFORMAT format) {
  if (IsRgbFormat(format)) return kRgbBytes;
  if (format == D3DFMT_NV12) return 1;
  // P010 and P016 store a 16-bit luma sample for each pixel, while YUY2 and UYVY spread four bytes
  // over two pixels; both come to two bytes a pixel.
  return 2;
}

// The coordinates must already be inside the view. They are widened before the multiplication so
// that the offset is not worked out in 32 bits.
BYTE* RgbPixel(const SurfaceView& view, LONG x, LONG y) {
  return view.data + std::ptrdiff_t(y) * view.layout.pitch + std::ptrdiff_t(x) * kRgbBytes;
}

// Keeps a rectangle on the chroma grid of a sub-sampled picture.
void AlignToChroma(RECT& rect, D3DFORMAT format) {
  if (IsRgbFormat(format)) return;
  // Clearing the low bit rounds down, so edges 3 and 7 become 2 and 6. A rectangle one pixel wide,
  // from 2 to 3, becomes empty, which the caller has to test for afterwards.
  rect.left &= ~1;
  rect.right &= ~1;
  if (HalfHeightChroma(format)) {
    rect.top &= ~1;
    rect.bottom &= ~1;
  }
}

// One sample of the texture at texel coordinates, bilinear, clamped.
void SampleBilinear(const SurfaceView& texture, float tx, float ty, BYTE* out) {
  const int width = static_cast<int>(texture.layout.width);
  const int height = static_cast<int>(texture.layout.height);
  // Clamping repeats the border texels outside the texture. It also makes the coordinate
  // non-negative, so the cast below rounds down as the weights need.
  tx = std::clamp(tx, 0.0f, float(width - 1));
  ty = std::clamp(ty, 0.0f, float(height - 1));
  const int x0 = static_cast<int>(tx);
  const int y0 = static_cast<int>(ty);
  // In the last column both neighbours are the same texel, so nothing is read past the row's end;
  // the row below is handled alike.
  const int x1 = std::min(x0 + 1, width - 1);
  const int y1 = std::min(y0 + 1, height - 1);
  const float fx = tx - float(x0);
  const float fy = ty - float(y0);
  const BYTE* p00 = RgbPixel(texture, x0, y0);
  const BYTE* p10 = RgbPixel(texture, x1, y0);
  const BYTE* p01 = RgbPixel(texture, x0, y1);
  const BYTE* p11 = RgbPixel(texture, x1, y1);
  for (int c = 0; c < kRgbBytes; ++c) {
    // With fx 0.25 and neighbours 100 and 200 this gives 125. The two rows are blended across
    // first and then down by fy. The fourth byte is filtered like the colours.
    const float top = float(p00[c]) + (float(p10[c]) - float(p00[c])) * fx;
    const float bottom = float(p01[c]) + (float(p11[c]) - float(p01[c])) * fx;
    out[c] = static_cast<BYTE>(std::lround(top + (bottom - top) * fy));
  }
}

// Copies sourceRect of an RGB picture into BGRA of its own size at out, the
// unused byte of X8R8G8B8 made opaque.
[[nodiscard]] HRESULT RgbToArgb(ConverterCache& cache, const PictureView& picture, const RECT& sourceRect, BYTE* out,
                                int outPitch) {
  const int width = sourceRect.right - sourceRect.left;
  const int height = sourceRect.bottom - sourceRect.top;
  // Direct3D names channels from the high byte down, so these pixels lie in memory as blue, green,
  // red and then alpha or padding. BGR0 tells libswscale to disregard the fourth byte.
  const AVPixelFormat sourceFormat = picture.format == D3DFMT_A8R8G8B8 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR0;
  // sws_getCachedContext takes over the old context: it returns it when the parameters match and
  // frees it otherwise. Ownership is therefore released first, or the context would be freed
  // twice. After a failure the cache is empty and the next call starts afresh.
  cache.rgb.reset(sws_getCachedContext(cache.rgb.release(), width, height, sourceFormat, width, height, AV_PIX_FMT_BGRA,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!cache.rgb) return E_OUTOFMEMORY;
  // The pointer starts at the rectangle's corner while the pitch stays that of the whole picture,
  // so libswscale sees the crop as a complete image.
  const std::uint8_t* planes[4]{picture.planes[0] + std::ptrdiff_t(sourceRect.top) * picture.pitches[0] +
                                    std::ptrdiff_t(sourceRect.left) * kRgbBytes,
                                nullptr, nullptr, nullptr};
  const int pitches[4]{picture.pitches[0], 0, 0, 0};
  uint8_t* outPlanes[4]{out, nullptr, nullptr, nullptr};
  const int outPitches[4]{outPitch, 0, 0, 0};
  // sws_scale returns the number of rows written, so anything other than the full height is a
  // failure.
  return sws_scale(cache.rgb.get(), planes, pitches, 0, height, outPlanes, outPitches) == height ? S_OK : E_FAIL;
}

YuvLayout LayoutOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_NV12:
      return YuvLayout::Nv12;
    case D3DFMT_P010:
    case D3DFMT_P016:
      return YuvLayout::Planar16;
    case D3DFMT_YUY2:
      return YuvLayout::Yuy2;
    // Only formats accepted by IsYuvFormat get here, which leaves UYVY for the default case.
    default:
      return YuvLayout::Uyvy;
  }
}

// Converts sourceRect of a YUV picture into BGRA of toWidth x toHeight at
// out, in bands of rows on the cache's threads.
void YuvToArgbInBands(ConverterCache& cache, const PictureView& picture, const RECT& sourceRect,
                      const YuvMeaning& meaning, BYTE* out, int outPitch, int toWidth, int toHeight) {
  const int bytes = FirstPlaneBytes(picture.format);
  // The top edge was aligned to an even row for 4:2:0 formats, so the halving is exact and luma
  // and chroma start at the same place.
  const std::ptrdiff_t chromaRow = HalfHeightChroma(picture.format) ? sourceRect.top / 2 : sourceRect.top;
  // Chroma uses the same byte offset across as luma: one U and V pair is as wide as the two luma
  // samples it serves. With left at 6, NV12 starts at byte 6 in both planes and P010 at byte 12.
  const YuvRegion region{
      LayoutOf(picture.format),
      {picture.planes[0] + std::ptrdiff_t{sourceRect.top} * picture.pitches[0] +
           std::ptrdiff_t{sourceRect.left} * bytes,
       picture.planes[1] ? picture.planes[1] + chromaRow * picture.pitches[1] + std::ptrdiff_t{sourceRect.left} * bytes
                         : nullptr},
      {picture.pitches[0], picture.pitches[1]},
      static_cast<int>(sourceRect.right - sourceRect.left),
      static_cast<int>(sourceRect.bottom - sourceRect.top)};
  // Bands divide the target rows, not the source rows. Each one gets the whole region and the full
  // target size with its own row range, so its scaling positions do not depend on where the cuts
  // fall.
  RunInBands(cache.workers, toHeight, ConversionBandCount(region.width, toWidth, toHeight),
             [&](int, int first, int last) {
               ConvertYuvRowsToArgb(region, meaning, out, outPitch, toWidth, toHeight, first, last);
             });
}

// The turn that shows the whole texture with these corner coordinates, if
// any: libyuv turns clockwise, so a quarter turn puts the texture's
// bottom-left corner at the top-left.
std::optional<libyuv::RotationMode> WholeTextureTurn(const StripVertex (&corners)[4]) {
  struct Turn {
    libyuv::RotationMode mode;
    float uv[4][2];
  };
  // Each row lists the texture coordinates seen at the top-left, top-right, bottom-left and
  // bottom-right corners. Mirrored mappings are absent, so they give no turn and are sampled pixel
  // by pixel.
  static constexpr Turn kTurns[]{{libyuv::kRotate0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
                                 {libyuv::kRotate90, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
                                 {libyuv::kRotate180, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
                                 {libyuv::kRotate270, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}}};
  for (const Turn& turn : kTurns) {
    bool matches = true;
    // Exact comparison is intended to match only the whole texture, and 0 and 1 are exact as
    // floats. A coordinate of 0.999 gives no turn.
    for (int k = 0; k < 4; ++k) matches = matches && corners[k].u == turn.uv[k][0] && corners[k].v == turn.uv[k][1];
    if (matches) return turn.mode;
  }
  return std::nullopt;
}

// Whether coordinate is a pixel edge (a whole number less the half pixel
// of the centres); its pixel index in edge.
[[nodiscard]] bool OnPixelEdge(float coordinate, LONG& edge) {
  // Pixel centres are at whole coordinates, so edges are at halves: 9.5 becomes 10 and passes,
  // while 10 becomes 10.5 and fails. The index is written even when the answer is false.
  const float shifted = coordinate + 0.5f;
  edge = static_cast<LONG>(std::lround(shifted));
  return float(edge) == shifted;
}

}  // namespace

bool IsRgbFormat(D3DFORMAT format) noexcept { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8; }

// A chroma offset of 0 marks a single-plane format, which gets a null second plane and a pitch of
// 0. The view borrows the surface's memory and owns nothing.
PictureView WholePicture(const SurfaceView& surface) {
  const HostSurfaceLayout& layout = surface.layout;
  return {layout.format,
          {surface.data, layout.chromaOffset ? surface.data + layout.chromaOffset : nullptr},
          {layout.pitch, layout.chromaOffset ? layout.pitch : 0},
          static_cast<INT>(layout.width),
          static_cast<INT>(layout.height)};
}

PictureView FieldPicture(const SurfaceView& surface, int first) {
  PictureView field = WholePicture(surface);
  // Rounding gives the first field the extra row of an odd height: 5 rows split into 3 for field 0
  // and 2 for field 1.
  const int rows = (field.height - first + 1) / 2;
  for (int plane = 0; plane < 2; ++plane) {
    if (!field.planes[plane]) continue;
    // The starting row is applied with the original pitch, before it is doubled to step over the
    // other field's rows. Reversing the two would start field 1 a row too late.
    field.planes[plane] += std::ptrdiff_t(first) * field.pitches[plane];
    field.pitches[plane] *= 2;
  }
  field.height = rows;
  return field;
}

// A rectangle wholly outside collapses onto the nearest edge and an inverted one stays without
// area, so both give false. The rectangle is changed even then.
bool ClipToSurface(RECT& rect, const HostSurfaceLayout& layout) noexcept {
  rect.left = std::clamp<LONG>(rect.left, 0, static_cast<LONG>(layout.width));
  rect.right = std::clamp<LONG>(rect.right, 0, static_cast<LONG>(layout.width));
  rect.top = std::clamp<LONG>(rect.top, 0, static_cast<LONG>(layout.height));
  rect.bottom = std::clamp<LONG>(rect.bottom, 0, static_cast<LONG>(layout.height));
  return rect.right > rect.left && rect.bottom > rect.top;
}

HRESULT FillRgb(const SurfaceView& target, RECT rect, D3DCOLOR colour) noexcept {
  if (!IsRgbFormat(target.layout.format)) return D3DERR_INVALIDCALL;
  if (!ClipToSurface(rect, target.layout)) return S_OK;
  // A D3DCOLOR has the same 32-bit layout as a libyuv ARGB value, so it is passed on without
  // swapping bytes.
  return libyuv::ARGBRect(target.data, target.layout.pitch, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, colour) == 0
             ? S_OK
             : E_FAIL;
}

bool ClipToPicture(RECT& rect, const PictureView& picture) {
  rect.left = std::clamp<LONG>(rect.left, 0, picture.width);
  rect.right = std::clamp<LONG>(rect.right, 0, picture.width);
  rect.top = std::clamp<LONG>(rect.top, 0, picture.height);
  rect.bottom = std::clamp<LONG>(rect.bottom, 0, picture.height);
  // Alignment follows clamping because a clamped edge can be odd. Since it only rounds down, the
  // edges cannot leave the picture again.
  AlignToChroma(rect, picture.format);
  return rect.right > rect.left && rect.bottom > rect.top;
}

// The rectangle must have its edges in order, since they serve as the clamping limits. It need not
// lie inside the target, because FillRgb clips each band.
HRESULT FillAround(const SurfaceView& target, const RECT& rect, RECT hole, D3DCOLOR colour) {
  hole.left = std::clamp(hole.left, rect.left, rect.right);
  // Using the hole's new left edge as the lower limit keeps an inverted or distant hole from
  // crossing itself; it shrinks to nothing and the bands then cover the whole rectangle.
  hole.right = std::clamp(hole.right, hole.left, rect.right);
  hole.top = std::clamp(hole.top, rect.top, rect.bottom);
  hole.bottom = std::clamp(hole.bottom, hole.top, rect.bottom);
  // The upper and lower bands span the full width and the side bands only the hole's rows, so no
  // pixel is filled twice. For 0,0,100,80 with a hole 10,20,90,60 the bands cover 2000, 2000, 400
  // and 400 pixels.
  const RECT bands[4]{{rect.left, rect.top, rect.right, hole.top},
                      {rect.left, hole.bottom, rect.right, rect.bottom},
                      {rect.left, hole.top, hole.left, hole.bottom},
                      {hole.right, hole.top, rect.right, hole.bottom}};
  for (const RECT& band : bands) {
    if (band.right <= band.left || band.bottom <= band.top) continue;
    if (const HRESULT hr = FillRgb(target, band, colour); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT StretchRgb(const SurfaceView& source, RECT sourceRect, const SurfaceView& target, RECT targetRect) {
  if (!IsRgbFormat(source.layout.format) || !IsRgbFormat(target.layout.format)) return D3DERR_INVALIDCALL;
  // Each rectangle is clipped on its own, and the scale follows from what is left of the two.
  if (!ClipToSurface(sourceRect, source.layout) || !ClipToSurface(targetRect, target.layout)) return S_OK;
  const int result = libyuv::ARGBScale(
      RgbPixel(source, sourceRect.left, sourceRect.top), source.layout.pitch, sourceRect.right - sourceRect.left,
      sourceRect.bottom - sourceRect.top, RgbPixel(target, targetRect.left, targetRect.top), target.layout.pitch,
      targetRect.right - targetRect.left, targetRect.bottom - targetRect.top, libyuv::kFilterBilinear);
  return result == 0 ? S_OK : E_FAIL;
}

// The constructor and destructor are defined here because the header only declares BandWorkers,
// and destroying a unique_ptr needs the complete type.
ConverterCache::ConverterCache() = default;

ConverterCache::~ConverterCache() = default;

void ConverterCache::Free::operator()(SwsContext* context) const { sws_freeContext(context); }

HRESULT ConvertToRgb(ConverterCache& cache, const PictureView& picture, RECT sourceRect, const YuvMeaning& meaning,
                     const SurfaceView& target, RECT targetRect) {
  if (!(IsYuvFormat(picture.format) || IsRgbFormat(picture.format)) || !IsRgbFormat(target.layout.format))
    return D3DERR_INVALIDCALL;
  if (!ClipToPicture(sourceRect, picture) || !ClipToSurface(targetRect, target.layout)) return S_OK;
  const int width = sourceRect.right - sourceRect.left;
  const int height = sourceRect.bottom - sourceRect.top;

  const int targetWidth = targetRect.right - targetRect.left;
  const int targetHeight = targetRect.bottom - targetRect.top;
  BYTE* placed = RgbPixel(target, targetRect.left, targetRect.top);
  if (IsYuvFormat(picture.format)) {
    // The NV12 converter comes first and reports by its result whether it took the job. When it
    // declines, the general band converter below handles the same rectangles.
    if (picture.format == D3DFMT_NV12 &&
        cache.nv12.Convert(
            picture.planes[0] + std::ptrdiff_t{sourceRect.top} * picture.pitches[0] + sourceRect.left,
            picture.pitches[0],
            picture.planes[1] + std::ptrdiff_t{sourceRect.top / 2} * picture.pitches[1] + sourceRect.left,
            picture.pitches[1], width, height, meaning, placed, target.layout.pitch, targetWidth, targetHeight))
      return S_OK;
    YuvToArgbInBands(cache, picture, sourceRect, meaning, placed, target.layout.pitch, targetWidth, targetHeight);
    return S_OK;
  }

  // At equal sizes the copy goes straight into the target and needs no staging buffer.
  if (targetWidth == width && targetHeight == height)
    return RgbToArgb(cache, picture, sourceRect, placed, target.layout.pitch);
  // Staging rows are packed without padding: a 640 x 480 region has a pitch of 2560 and takes
  // 1228800 bytes. Making X8R8G8B8 opaque here, before scaling, keeps its padding bytes out of the
  // filtered result.
  const int stagingPitch = width * kRgbBytes;
  cache.scratch.resize(std::size_t(stagingPitch) * height);
  if (const HRESULT hr = RgbToArgb(cache, picture, sourceRect, cache.scratch.data(), stagingPitch); FAILED(hr))
    return hr;
  return libyuv::ARGBScale(cache.scratch.data(), stagingPitch, width, height, placed, target.layout.pitch, targetWidth,
                           targetHeight, libyuv::kFilterBilinear) == 0
             ? S_OK
             : E_FAIL;
}

std::optional<RECT> StripCover(const StripVertex (&corners)[4], const HostSurfaceLayout& target) {
  const StripVertex& topLeft = corners[0];
  const StripVertex& topRight = corners[1];
  const StripVertex& bottomLeft = corners[2];
  const StripVertex& bottomRight = corners[3];
  // The exact comparisons also require a positive width and height, which lets DrawTexturedStrip
  // divide by both.
  const bool upright = topLeft.y == topRight.y && bottomLeft.y == bottomRight.y && topLeft.x == bottomLeft.x &&
                       topRight.x == bottomRight.x && topRight.x > topLeft.x && bottomLeft.y > topLeft.y;
  if (!upright) return std::nullopt;
  // A pixel is covered when its centre is at or after the left edge and before the right one, so
  // both round up. Edges -0.5 and 99.5 cover pixels 0 to 99, and strips sharing an edge do not
  // overlap.
  RECT covered{static_cast<LONG>(std::ceil(topLeft.x)), static_cast<LONG>(std::ceil(topLeft.y)),
               static_cast<LONG>(std::ceil(topRight.x)), static_cast<LONG>(std::ceil(bottomLeft.y))};
  // An upright strip outside the target gives an empty rectangle rather than none, so callers can
  // tell nothing to draw from a shape that is refused.
  if (!ClipToSurface(covered, target)) return RECT{};
  return covered;
}

HRESULT DrawTexturedStrip(const SurfaceView& texture, const SurfaceView& target, const StripVertex (&corners)[4],
                          std::vector<BYTE>& scratch) {
  if (!IsRgbFormat(texture.layout.format) || !IsRgbFormat(target.layout.format)) return D3DERR_INVALIDCALL;
  const std::optional<RECT> cover = StripCover(corners, target.layout);
  if (!cover) return D3DERR_INVALIDCALL;
  const RECT& covered = *cover;
  // StripCover returns an all-zero rectangle when nothing is left, so testing the width is enough.
  if (covered.right <= covered.left) return S_OK;

  const StripVertex& topLeft = corners[0];
  const StripVertex& topRight = corners[1];
  const StripVertex& bottomLeft = corners[2];
  const StripVertex& bottomRight = corners[3];
  const float left = topLeft.x;
  const float top = topLeft.y;
  const float width = topRight.x - topLeft.x;
  const float height = bottomLeft.y - topLeft.y;

  RECT edges{};
  const std::optional<libyuv::RotationMode> turn = WholeTextureTurn(corners);
  // Comparing the strip's edges with the covered pixels shows that nothing was clipped. A strip
  // from -0.5 to 99.5 passes on a target 100 wide but not on one 80 wide, where scaling the whole
  // texture into the visible part would squeeze it.
  if (turn && OnPixelEdge(left, edges.left) && OnPixelEdge(top, edges.top) && OnPixelEdge(topRight.x, edges.right) &&
      OnPixelEdge(bottomLeft.y, edges.bottom) && edges.left == covered.left && edges.top == covered.top &&
      edges.right == covered.right && edges.bottom == covered.bottom) {
    const bool quarter = *turn == libyuv::kRotate90 || *turn == libyuv::kRotate270;
    // A quarter turn swaps the sides: a 1920 x 1080 texture becomes 1080 x 1920 with a pitch of
    // 4320. An unturned texture also passes through scratch, as a plain copy.
    const int turnedWidth = static_cast<int>(quarter ? texture.layout.height : texture.layout.width);
    const int turnedHeight = static_cast<int>(quarter ? texture.layout.width : texture.layout.height);
    const int turnedPitch = turnedWidth * kRgbBytes;
    scratch.resize(std::size_t(turnedPitch) * std::size_t(turnedHeight));
    if (libyuv::ARGBRotate(texture.data, texture.layout.pitch, scratch.data(), turnedPitch,
                           static_cast<int>(texture.layout.width), static_cast<int>(texture.layout.height), *turn) != 0)
      return E_FAIL;
    return libyuv::ARGBScale(scratch.data(), turnedPitch, turnedWidth, turnedHeight,
                             RgbPixel(target, covered.left, covered.top), target.layout.pitch,
                             covered.right - covered.left, covered.bottom - covered.top, libyuv::kFilterBilinear) == 0
               ? S_OK
               : E_FAIL;
  }

  const float textureWidth = float(texture.layout.width);
  const float textureHeight = float(texture.layout.height);
  for (LONG y = covered.top; y < covered.bottom; ++y) {
    const float t = (float(y) - top) / height;
    BYTE* out = RgbPixel(target, covered.left, y);
    for (LONG x = covered.left; x < covered.right; ++x, out += kRgbBytes) {
      const float s = (float(x) - left) / width;
      // The corner coordinates are blended across by s and down by t, which handles partial and
      // mirrored textures too. Depth and rhw take no part.
      const float u =
          (1 - t) * ((1 - s) * topLeft.u + s * topRight.u) + t * ((1 - s) * bottomLeft.u + s * bottomRight.u);
      const float v =
          (1 - t) * ((1 - s) * topLeft.v + s * topRight.v) + t * ((1 - s) * bottomLeft.v + s * bottomRight.v);
      // Texel centres lie at halves, hence the half subtracted. With a strip from -0.5, 100 wide,
      // and a texture 100 wide, pixel 0 has s 0.005, which gives 0.5 and then texel 0 exactly.
      SampleBilinear(texture, u * textureWidth - 0.5f, v * textureHeight - 0.5f, out);
    }
  }
  return S_OK;
}

}  // namespace platform::gfx
