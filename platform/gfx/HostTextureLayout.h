#pragma once

#include <optional>

#include "platform/gfx/Dxgi.h"

namespace platform {

// How a texture of one DXGI format lies in host memory: rows of rowBytes
// each, rowPitch apart. Planar formats keep their chroma rows below the
// luma rows at the same pitch, as a mapped Direct3D texture shows them.
struct HostTextureLayout {
  // Rows start on this boundary, so callers must honour the row pitch.
  static constexpr UINT kPitchAlignment = 256;
  static constexpr UINT kMaxDimension = 16384;

  // None for a format the host cannot hold or a size the format does not
  // allow (zero, too large, or odd where the format subsamples chroma).
  static std::optional<HostTextureLayout> For(DXGI_FORMAT format, UINT width, UINT height);
  static bool IsKnown(DXGI_FORMAT format);

  UINT rowBytes;
  UINT rowPitch;
  UINT rows;

  UINT64 Size() const noexcept { return UINT64{rowPitch} * rows; }
};

}  // namespace platform
