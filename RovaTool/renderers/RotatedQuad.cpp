/*
 * Builds four screen-space vertices from the destination rectangle and the rotated texture
 * coordinates, sets the sampler and render states, then draws two triangles inside one scene. The
 * picture lands in whatever render target the device has set: the back buffer argument is only
 * checked for null.
 */
#include "RovaTool/renderers/RotatedQuad.h"

#include "RovaTool/renderers/RendererGeometry.h"

namespace {

// The field order must match the vertex format set before the draw: position with rhw, then one
// texture pair. Six 4-byte floats make the 24-byte stride.
struct QuadVertex {
  float x, y, z, rhw, u, v;
};
static_assert(sizeof(QuadVertex) == 24);

// Direct3D 9 puts pixel centres at whole coordinates; the half-pixel shift
// lines texels up with pixels.
constexpr float kPixelCentre = 0.5f;

}  // namespace

HRESULT DrawRotatedQuad(IDirect3DDevice9Ex* device, IDirect3DTexture9* texture, IDirect3DSurface9* backBuffer,
                        const RECT& destination, INT rotation) {
  if (!backBuffer || !texture) return E_POINTER;
  const std::array<QuadUv, 4> uv = RotatedQuadUv(rotation);
  // A destination from 0 to 1920 becomes -0.5 to 1919.5.
  const float left = float(destination.left) - kPixelCentre;
  const float top = float(destination.top) - kPixelCentre;
  const float right = float(destination.right) - kPixelCentre;
  const float bottom = float(destination.bottom) - kPixelCentre;
  const QuadVertex strip[4]{{left, top, 0, 1, uv[0].u, uv[0].v},
                            {right, top, 0, 1, uv[1].u, uv[1].v},
                            {left, bottom, 0, 1, uv[2].u, uv[2].v},
                            {right, bottom, 0, 1, uv[3].u, uv[3].v}};
  HRESULT hr = device->SetTexture(0, texture);
  if (SUCCEEDED(hr)) hr = device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  if (SUCCEEDED(hr)) hr = device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  if (SUCCEEDED(hr)) hr = device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  if (SUCCEEDED(hr)) hr = device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  if (SUCCEEDED(hr)) hr = device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  if (SUCCEEDED(hr)) hr = device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  if (SUCCEEDED(hr)) hr = device->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (FAILED(hr)) return hr;
  hr = device->BeginScene();
  if (FAILED(hr)) return hr;
  hr = device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(QuadVertex));
  // A scene that was begun is ended even when the draw failed; the draw's error is then the one
  // returned.
  const HRESULT ended = device->EndScene();
  // Unbinding drops the reference the device holds on the texture.
  device->SetTexture(0, nullptr);
  return FAILED(hr) ? hr : ended;
}
