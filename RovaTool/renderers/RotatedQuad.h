#pragma once
// Draws a picture held in a render-target texture into the back buffer as
// one pre-transformed, textured strip at a rectangle, turned by a rotation.

#include "platform/gfx/D3D9.h"

// E_POINTER without a back buffer or texture.
[[nodiscard]] HRESULT DrawRotatedQuad(IDirect3DDevice9Ex* device, IDirect3DTexture9* texture,
                                      IDirect3DSurface9* backBuffer, const RECT& destination, INT rotation);
