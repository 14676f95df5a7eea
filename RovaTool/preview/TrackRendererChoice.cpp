/*
 * Turns a deinterlace code into a working renderer through a set of replaceable creator functions.
 * CreateTrackRenderer picks the creator to try first, and a failure of either DXVA creator leads
 * on to CreateGeneric, so a track goes without a renderer only when the generic one fails too.
 * Success is reported as plain S_OK and failure as E_FAIL; the creator's own result is dropped.
 */
#include "RovaTool/preview/TrackRendererChoice.h"

#include "RovaTool/renderers/CD3D9Renderer.h"
#include "RovaTool/renderers/CDxgiRenderer.h"
#include "RovaTool/renderers/CDxva2Renderer.h"

namespace {

constexpr INT kGenericCode = 0;
constexpr INT kDxva2Bit = 0x100;
constexpr INT kChoiceBits = 0xFF00;

// Calling an empty std::function would throw, so a missing creator is turned into E_FAIL. This
// renderer is given neither the device nor a deinterlace code.
[[nodiscard]] HRESULT CreateGeneric(const TrackRendererCreators& creators, const CRovaLog& log,
                                    const TrackRendererRequest& request, IRovaRenderer** out) {
  return creators.generic ? creators.generic(out, log.Get(), request.window, request.trackFormat, request.flags)
                          : E_FAIL;
}

}  // namespace

TrackRendererCreators LibraryRendererCreators() {
  return {&CDxgiRenderer::Create, &CDxva2Renderer::Create, &CD3D9Renderer::Create};
}

HRESULT CreateTrackRenderer(const TrackRendererCreators& creators, const CRovaLog& log,
                            const TrackRendererRequest& request, IRovaRenderer** out) {
  log.Info(L"selected deinterlace type : %d", request.deinterlaceCode);
  if (request.deinterlaceCode == kGenericCode) {
    log.Info(L"create generic D3D9 renderer");
    if (SUCCEEDED(CreateGeneric(creators, log, request, out))) return S_OK;
    log.Error(L"create Generic D3D9 renderer failed");
    return E_FAIL;
  }
  // The choice uses the whole code and the creator gets the rest: 0x10A picks DXVA2 with 10, and
  // 0x100 picks DXVA2 with 0, not the generic renderer.
  const INT code = request.deinterlaceCode & ~kChoiceBits;
  HRESULT hr;
  if (request.deinterlaceCode & kDxva2Bit) {
    log.Info(L"create D3D9/DXVA2 renderer");
    hr = creators.dxva2 ? creators.dxva2(out, log.Get(), request.window, request.trackFormat, code,
                                         request.pauseFieldCode, request.flags)
                        : E_FAIL;
  } else {
    log.Info(L"create D3D11/DXVA-HD renderer");
    hr = creators.d3d11 ? creators.d3d11(out, log.Get(), request.device, request.window, request.trackFormat, code,
                                         request.pauseFieldCode, request.flags)
                        : E_FAIL;
  }
  if (SUCCEEDED(hr)) return S_OK;
  log.Error(L"create DXVA renderer failed. try to create generic D3D9 renderer");
  if (SUCCEEDED(CreateGeneric(creators, log, request, out))) return S_OK;
  log.Error(L"create generic D3D9 renderer failed");
  return E_FAIL;
}
