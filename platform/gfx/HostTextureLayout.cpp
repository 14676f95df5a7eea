/*
 * Works out how a texture's rows lie in memory from a table of formats, refusing formats and sizes
 * that the table or the limits rule out.
 */
#include "platform/gfx/HostTextureLayout.h"

namespace platform {

namespace {

struct FormatGeometry {
  DXGI_FORMAT format;
  UINT bytesPerPixel;     // of the first plane
  bool halfHeightChroma;  // a 4:2:0 chroma plane follows the luma rows
  bool pairsOfPixels;     // width must be even
};

// Y210 and Y216 store two pixels as four 16-bit samples, 8 bytes a pair, hence 4 a pixel.
constexpr FormatGeometry kFormats[] = {
    {DXGI_FORMAT_R10G10B10A2_UNORM, 4, false, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4, false, false},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 4, false, false},
    {DXGI_FORMAT_NV12, 1, true, true},
    {DXGI_FORMAT_P010, 2, true, true},
    {DXGI_FORMAT_P016, 2, true, true},
    {DXGI_FORMAT_YUY2, 2, false, true},
    {DXGI_FORMAT_Y210, 4, false, true},
    {DXGI_FORMAT_Y216, 4, false, true},
};

const FormatGeometry* Find(DXGI_FORMAT format) {
  for (const auto& geometry : kFormats)
    if (geometry.format == format) return &geometry;
  return nullptr;
}

}  // namespace

bool HostTextureLayout::IsKnown(DXGI_FORMAT format) { return Find(format) != nullptr; }

std::optional<HostTextureLayout> HostTextureLayout::For(DXGI_FORMAT format, UINT width, UINT height) {
  const FormatGeometry* geometry = Find(format);
  if (!geometry) return std::nullopt;
  // The limit also keeps the 32-bit sums below from overflowing: 16384 pixels of 4 bytes are 65536
  // bytes.
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return std::nullopt;
  if (geometry->pairsOfPixels && width % 2 != 0) return std::nullopt;
  if (geometry->halfHeightChroma && height % 2 != 0) return std::nullopt;

  HostTextureLayout layout{};
  layout.rowBytes = width * geometry->bytesPerPixel;
  // For 1920 x 1080 NV12, 1920 bytes round up to a pitch of 2048, and 1080 + 540 rows give 1620.
  layout.rowPitch = (layout.rowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
  layout.rows = geometry->halfHeightChroma ? height + height / 2 : height;
  return layout;
}

}  // namespace platform
