/*
 * Checks a device request, settles its feature level, then builds the host device and hands out
 * the device, its immediate context or both.
 */
#include "platform/gfx/D3D11.h"
#include "platform/gfx/HostD3D11Device.h"

namespace {

bool HostOffers(D3D_FEATURE_LEVEL level) {
  switch (level) {
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1:
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1:
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, void* software, UINT,
                          const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion, ID3D11Device** device,
                          D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context) {
  if (adapter || software || sdkVersion != D3D11_SDK_VERSION) return E_INVALIDARG;
  if (driverType != D3D_DRIVER_TYPE_HARDWARE && driverType != D3D_DRIVER_TYPE_WARP &&
      driverType != D3D_DRIVER_TYPE_REFERENCE)
    return E_INVALIDARG;
  D3D_FEATURE_LEVEL chosen = D3D_FEATURE_LEVEL_11_0;
  // The first offered level in the caller's order wins: {11_1, 11_0} gives 11_1. A null or empty
  // list keeps 11_0.
  if (levels && levelCount > 0) {
    const D3D_FEATURE_LEVEL* end = levels + levelCount;
    const D3D_FEATURE_LEVEL* found = levels;
    while (found != end && !HostOffers(*found)) ++found;
    if (found == end) return E_INVALIDARG;
    chosen = *found;
  }
  // Written before anything is built, so a caller passing neither device nor context learns the
  // level and gets S_FALSE.
  if (level) *level = chosen;
  if (!device && !context) return S_FALSE;
  platform::ComPtr<ID3D11Device> made;
  const HRESULT hr = platform::HostD3D11Device::Create(made.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (context) made->GetImmediateContext(context);
  // Detach empties made, so the context has to be fetched first.
  if (device) *device = made.Detach();
  return S_OK;
}
