#pragma once
// Fills a pool frame of the source stream from a caller's frame: the pool
// frame takes over the source's format, then its pixels, copied from system
// memory or from a mapped Direct3D 11 texture, or (exchange) the source's
// system-memory buffer itself, the source getting the pool frame's former
// buffer at its own length. The first failure is answered; a pool frame
// whose copy failed holds no valid picture.

#include "RovaVideoFrame.h"

[[nodiscard]] HRESULT CopySourceFrame(IRovaVideoFrame* source, IRovaVideoFrame* pool, bool exchange);
