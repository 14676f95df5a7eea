#pragma once
// Triangle fans of pre-transformed, coloured vertices written into an RGB
// surface without blending: each covered pixel takes the vertex colour and
// alpha as they are, as a device with no render states set draws them.

#include "platform/gfx/HostPictureOps.h"

namespace platform::gfx {

// The vertex of D3DFVF_XYZRHW | D3DFVF_DIFFUSE: a pixel position and a
// colour in 0xAARRGGBB.
struct ColouredVertex {
  float x;
  float y;
  float z;
  float rhw;
  D3DCOLOR diffuse;
};
static_assert(sizeof(ColouredVertex) == 20);

constexpr DWORD kColouredVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Fills primitives triangles around vertices[0] (vertices holds
// primitives + 2 entries) in the first vertex's colour, flat shaded. Pixel
// centres lie on whole coordinates, as in Direct3D 9; a centre on a left or
// top edge is covered, one on a right or bottom edge is not, so triangles
// sharing an edge neither overlap nor leave a gap.
[[nodiscard]] HRESULT DrawTriangleFan(const SurfaceView& target, const ColouredVertex* vertices, UINT primitives);

}  // namespace platform::gfx
