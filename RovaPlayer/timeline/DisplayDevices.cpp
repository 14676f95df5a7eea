/*
 * Creates the Direct3D 11 device for a track and finds out whether a display can show 10-bit
 * colour. The two functions are independent, keep no state between calls and log their outcome
 * through the caller's logger.
 */
#include "RovaPlayer/timeline/DisplayDevices.h"

#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11Video.h"
#include "platform/gfx/DxgiFactory.h"

HRESULT CreateTrackDevice(IRovaLogger* logger, ID3D11Device** out) {
  const CRovaLog log(logger);
  log.Info(L"CTimeLineFilePlayer::CreateD3D11Device()");
  static constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0,
                                                  D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  HRESULT hr = E_FAIL;
  // Hardware is preferred, then the WARP software renderer, then the reference device. The first
  // success ends the search; if all fail, the last error is returned and *out is not written.
  for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP, D3D_DRIVER_TYPE_REFERENCE}) {
    platform::ComPtr<ID3D11Device> device;
    platform::ComPtr<ID3D11DeviceContext> context;
    hr = D3D11CreateDevice(nullptr, type, nullptr, 0, kLevels, 4, 7, device.ReleaseAndGetAddressOf(), nullptr,
                           context.ReleaseAndGetAddressOf());
    if (FAILED(hr)) continue;
    // Multithread protection makes the context usable from several threads by serialising its
    // calls. A context without this interface is still accepted.
    platform::ComPtr<ID3D10Multithread> multithread;
    if (SUCCEEDED(context->QueryInterface(platform::IidOf<ID3D10Multithread>(),
                                          reinterpret_cast<void**>(multithread.ReleaseAndGetAddressOf()))))
      multithread->SetMultithreadProtected(TRUE);
    *out = device.Get();
    (*out)->AddRef();
    return S_OK;
  }
  log.Error(L"no device found");
  return hr;
}

bool TenBitDisplayAvailable(IRovaLogger* logger) {
  const CRovaLog log(logger);
  bool available = false;
  platform::ComPtr<IDXGIFactory2> factory;
  if (SUCCEEDED(CreateDXGIFactory(platform::IidOf<IDXGIFactory2>(),
                                  reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())))) {
    platform::ComPtr<IDXGIAdapter1> adapter;
    // Enumeration fails past the last adapter, which ends the loop, as does the first suitable
    // display.
    for (UINT a = 0; !available && SUCCEEDED(factory->EnumAdapters1(a, adapter.ReleaseAndGetAddressOf())); ++a) {
      platform::ComPtr<IDXGIOutput> output;
      for (UINT o = 0; !available && SUCCEEDED(adapter->EnumOutputs(o, output.ReleaseAndGetAddressOf())); ++o) {
        platform::ComPtr<IDXGIOutput6> output6;
        DXGI_OUTPUT_DESC1 desc{};
        // Outputs without IDXGIOutput6 can't report their colour depth and are passed over.
        if (FAILED(output->QueryInterface(platform::IidOf<IDXGIOutput6>(),
                                          reinterpret_cast<void**>(output6.ReleaseAndGetAddressOf()))) ||
            FAILED(output6->GetDesc1(&desc)))
          continue;
        // Either sign is enough: an output in the HDR10 colour space counts even when it reports 8
        // bits.
        available = desc.ColorSpace == DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 || desc.BitsPerColor >= 10;
      }
    }
  }
  if (available)
    log.Info(L"10bit color is available");
  else
    log.Info(L"10bit color is not available");
  return available;
}
