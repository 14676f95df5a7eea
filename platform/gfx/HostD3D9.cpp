#include "platform/gfx/HostD3D9.h"

#include "platform/com/Boundary.h"
#include "platform/gfx/HostDevice9.h"

namespace platform::gfx {
namespace {

class HostDirect3D9 final : public ComObject<IDirect3D9Ex> {
 public:
  explicit HostDirect3D9(HostAdapterOffer offer) : offer_(std::move(offer)) {}

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) noexcept override {
    if (!caps || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    *caps = {type, adapter, offer_.maxTextureWidth, offer_.maxTextureHeight};
    return S_OK;
  }

  HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviour, D3DPRESENT_PARAMETERS* parameters,
                         D3DDISPLAYMODEEX* fullScreenMode, IDirect3DDevice9Ex** device) noexcept override try {
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.deviceAttempts.emplace_back(type, behaviour); });
    if (!parameters || !device || fullScreenMode || adapter != D3DADAPTER_DEFAULT || !parameters->Windowed)
      return D3DERR_INVALIDCALL;
    if (offer_.refuseDevice && offer_.refuseDevice(type, behaviour)) return D3DERR_NOTAVAILABLE;
    D3DCAPS9 caps;
    const HRESULT hr = GetDeviceCaps(adapter, type, &caps);
    if (FAILED(hr)) return hr;
    return HostDevice9::Create(device, caps, *parameters);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  const HostAdapterOffer offer_;
};

}  // namespace
}  // namespace platform::gfx

HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** out) {
  if (!out) return E_POINTER;
  platform::gfx::HostAdapterOffer offer = platform::gfx::CurrentHostAdapterOffer();
  if (sdkVersion != D3D_SDK_VERSION || offer.refuseDirect3D) return D3DERR_NOTAVAILABLE;
  return platform::CreateComObject<platform::gfx::HostDirect3D9>(out, platform::NoInit{}, std::move(offer));
}
