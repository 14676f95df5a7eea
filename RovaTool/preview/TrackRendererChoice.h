#pragma once
// Which renderer a track window makes for its deinterlace code: the generic
// Direct3D 9 renderer for 0, the DXVA2 renderer when bit 0x100 is set, the
// Direct3D 11 renderer otherwise, each of the last two handed the code with
// bits 8 to 15 cleared and falling back to the generic renderer when it
// cannot be made.

#include <functional>

#include "RovaTool/renderers/IRovaRenderer.h"
#include "common/log/RovaLog.h"
#include "platform/gfx/D3D11.h"
#include "platform/ui/Handle.h"

struct TrackRendererRequest {
  ID3D11Device* device;  // may be null
  HWND window;
  IRovaVideoInfo* trackFormat;
  INT deinterlaceCode;
  INT pauseFieldCode;
  INT flags;
};

// How each renderer is made. A missing Direct3D 11 creator counts as one
// that fails.
struct TrackRendererCreators {
  std::function<HRESULT(IRovaRenderer**, IRovaLogger*, ID3D11Device*, HWND, IRovaVideoInfo*, INT, INT, INT)> d3d11;
  std::function<HRESULT(IRovaRenderer**, IRovaLogger*, HWND, IRovaVideoInfo*, INT, INT, INT)> dxva2;
  std::function<HRESULT(IRovaRenderer**, IRovaLogger*, HWND, IRovaVideoInfo*, INT)> generic;
};

// The library's Direct3D 11, DXVA2 and generic renderers.
TrackRendererCreators LibraryRendererCreators();

// E_FAIL when the generic renderer cannot be made either.
[[nodiscard]] HRESULT CreateTrackRenderer(const TrackRendererCreators& creators, const CRovaLog& log,
                                          const TrackRendererRequest& request, IRovaRenderer** out);
