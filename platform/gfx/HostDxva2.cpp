/*
 * Implements DXVA2 video processing in software: a service lists processor devices and their
 * abilities, and the processors it makes convert a YCbCr sample to RGB on a target surface. What
 * the service reports comes from an adapter offer copied when it is created, so later changes to
 * the offer do not reach it. The usual path runs from DXVA2CreateVideoService through the device,
 * target and capability queries to CreateVideoProcessor and then VideoProcessBlt. Queries and
 * blits leave entries in a journal along the way.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/com/Boundary.h"
#include "platform/gfx/HostD3D9.h"
#include "platform/gfx/HostPictureOps.h"

// The host video processor converts with the matrix of the description it
// was made for and the range of each sample; ProcAmp values are recorded,
// not applied. An interlaced sample shows one field, stretched to the whole
// destination (bob): the earlier field up to the middle of the sample's
// time span, the later one from there on. Past references are accepted and
// not used.

namespace platform::gfx {
namespace {

bool Offers(const std::vector<GUID>& devices, REFGUID device) {
  return std::find(devices.begin(), devices.end(), device) != devices.end();
}

// The order must match procAmpRanges in the offer, because GetProcAmpRange uses the position found
// here as the index there.
constexpr UINT kProcAmpBits[4]{DXVA2_ProcAmp_Brightness, DXVA2_ProcAmp_Contrast, DXVA2_ProcAmp_Hue,
                               DXVA2_ProcAmp_Saturation};

// Opaque RGB of a background given as 16-bit limited-range BT.601 YCbCr.
D3DCOLOR BackgroundRgb(const DXVA2_AYUVSample16& background) {
  // The upper byte is the 8-bit value: Y of 0xEB00 gives 235 - 16 = 219, which the scaling below
  // turns into 255, and 0x1000 gives 0. Chroma is neutral at 0x8000.
  const double y = (background.Y >> 8) - 16.0;
  const double cb = (background.Cb >> 8) - 128.0;
  const double cr = (background.Cr >> 8) - 128.0;
  auto channel = [](double value) { return static_cast<D3DCOLOR>(std::clamp(value * 255.0 / 219.0, 0.0, 255.0)); };
  // Chroma spans 224 steps and luma 219, so chroma is first brought to the luma scale; the shared
  // factor 255 / 219 then fits both. Results outside 0 to 255 are clamped, since a YCbCr triple
  // need not be a valid RGB colour.
  const D3DCOLOR red = channel(y + 1.402 * 219.0 / 224.0 * cr);
  const D3DCOLOR green = channel(y - (0.344136 * cb + 0.714136 * cr) * 219.0 / 224.0);
  const D3DCOLOR blue = channel(y + 1.772 * 219.0 / 224.0 * cb);
  return 0xff000000u | red << 16 | green << 8 | blue;
}

class HostVideoProcessor final : public ComObject<IDirectXVideoProcessor> {
 public:
  HostVideoProcessor(REFGUID device, const DXVA2_VideoDesc& desc) : device_(device), desc_(desc) {}

  HRESULT VideoProcessBlt(IDirect3DSurface9* renderTarget, const DXVA2_VideoProcessBltParams* parameters,
                          const DXVA2_VideoSample* samples, UINT sampleCount, void** complete) noexcept override try {
    // A completion handle is refused because the blit is finished when the call returns.
    if (!renderTarget || !parameters || !samples || sampleCount == 0 || complete) return E_INVALIDARG;
    // The last sample is the one shown; those before it count as past references.
    const DXVA2_VideoSample& current = samples[sampleCount - 1];
    ComPtr<IHostSurfaceMemory> targetHolder;
    ComPtr<IHostSurfaceMemory> sourceHolder;
    IHostSurfaceMemory* target = HostMemoryOf(renderTarget, targetHolder);
    IHostSurfaceMemory* source = HostMemoryOf(current.SrcSurface, sourceHolder);
    if (!target || !source) return E_INVALIDARG;
    const SurfaceView targetView{target->Data(), target->Layout()};
    const SurfaceView sourceView{source->Data(), source->Layout()};

    const UINT sampleFormat = current.SampleFormat.SampleFormat;
    const bool interlaced =
        sampleFormat == DXVA2_SampleFieldInterleavedEvenFirst || sampleFormat == DXVA2_SampleFieldInterleavedOddFirst;
    // For a sample from 0 to 400, a target time of 199 shows the first field and 200 the second.
    // Progressive samples have no second field.
    const bool secondField = interlaced && parameters->TargetFrame >= current.Start + (current.End - current.Start) / 2;
    RECT sourceRect = current.SrcRect;
    PictureView picture = WholePicture(sourceView);
    if (interlaced) {
      const bool topFirst = sampleFormat == DXVA2_SampleFieldInterleavedEvenFirst;
      // Picks the field's starting row. With even first, the first field is 0 and the second 1;
      // with odd first, the first is 1 and the second 0.
      picture = FieldPicture(sourceView, topFirst == !secondField ? 0 : 1);
      // A field has half the rows of the frame, so a source rectangle from 0 to 1080 becomes 0 to
      // 540.
      sourceRect.top /= 2;
      sourceRect.bottom /= 2;
    }
    RECT destinationRect = current.DstRect;
    const RECT& bounds = parameters->TargetRect;
    destinationRect.left = std::max(destinationRect.left, bounds.left);
    destinationRect.top = std::max(destinationRect.top, bounds.top);
    destinationRect.right = std::min(destinationRect.right, bounds.right);
    destinationRect.bottom = std::min(destinationRect.bottom, bounds.bottom);
    // Any matrix other than BT.601, an unknown one included, is treated as BT.709, and any range
    // other than 0 to 255 as limited.
    const YuvMeaning meaning{
        desc_.SampleFormat.VideoTransferMatrix != DXVA2_VideoTransferMatrix_BT601 ? YuvMatrix::Bt709 : YuvMatrix::Bt601,
        current.SampleFormat.NominalRange == DXVA2_NominalRange_0_255};
    // The background only where the picture does not go: the whole target
    // when there is no picture to draw.
    const bool drawn = ClipToPicture(sourceRect, picture) && ClipToSurface(destinationRect, targetView.layout);
    HRESULT hr =
        FillAround(targetView, bounds, drawn ? destinationRect : RECT{}, BackgroundRgb(parameters->BackgroundColor));
    // With nothing to draw, filling the background is the whole job, and the blit still succeeds
    // and is recorded.
    if (SUCCEEDED(hr) && drawn)
      hr = ConvertToRgb(converter_, picture, sourceRect, meaning, targetView, destinationRect);
    if (FAILED(hr)) return hr;
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) {
      journal.blits.push_back(
          {device_, parameters->TargetFrame, sampleCount, current, parameters->ProcAmpValues, secondField});
    });
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  const GUID device_;
  const DXVA2_VideoDesc desc_;
  // Kept with the processor so that successive blits pass the same cache to the conversion.
  ConverterCache converter_;
};

class HostVideoService final : public ComObject<IDirectXVideoProcessorService> {
 public:
  HostVideoService(const D3DCAPS9& caps, HostAdapterOffer offer) : caps_(caps), offer_(std::move(offer)) {}

  HRESULT CreateSurface(UINT width, UINT height, UINT backBuffers, D3DFORMAT format, D3DPOOL, DWORD, DWORD,
                        IDirect3DSurface9** surface, void** sharedHandle) noexcept override try {
    // Makes exactly one surface per call, so extra back buffers and shared handles are refused.
    // Pool, usage and type are accepted without being looked at.
    if (!surface || sharedHandle || backBuffers != 0) return E_INVALIDARG;
    if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
    return HostSurface9::Create(surface, format, width, height, 0);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetVideoProcessorDeviceGuids(const DXVA2_VideoDesc* desc, UINT* count, GUID** guids) noexcept override try {
    if (!desc || !count || !guids) return E_INVALIDARG;
    // Recorded before the format is judged, so the journal also shows descriptions for which no
    // device is offered.
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.processorDescriptions.push_back(*desc); });
    *count = 0;
    *guids = nullptr;
    // A trial layout, made only to learn whether the format is supported. An unsupported format is
    // not an error: the caller gets S_OK, a count of 0 and a null list, with nothing to free.
    if (!LayoutSurface(desc->Format, 2, 2)) return S_OK;
    const std::vector<GUID>& devices = offer_.processorDevices;
    if (devices.empty()) return S_OK;
    *guids = static_cast<GUID*>(CoTaskMemAlloc(devices.size() * sizeof(GUID)));
    // The count is still 0 here, so a failed allocation leaves both outputs saying there is no
    // list.
    if (!*guids) return E_OUTOFMEMORY;
    std::copy(devices.begin(), devices.end(), *guids);
    *count = static_cast<UINT>(devices.size());
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetVideoProcessorRenderTargets(REFGUID device, const DXVA2_VideoDesc* desc, UINT* count,
                                         D3DFORMAT** formats) noexcept override try {
    if (!desc || !count || !formats) return E_INVALIDARG;
    if (!Knows(device)) return E_INVALIDARG;
    *formats = static_cast<D3DFORMAT*>(CoTaskMemAlloc(sizeof(D3DFORMAT)));
    if (!*formats) return E_OUTOFMEMORY;
    **formats = D3DFMT_X8R8G8B8;
    *count = 1;
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetVideoProcessorCaps(REFGUID device, const DXVA2_VideoDesc* desc, D3DFORMAT renderTargetFormat,
                                DXVA2_VideoProcessorCaps* caps) noexcept override try {
    if (!desc || !caps || !Knows(device) || renderTargetFormat != D3DFMT_X8R8G8B8) return E_INVALIDARG;
    *caps = {};
    caps->InputPool = D3DPOOL_DEFAULT;
    // These values come from the offer and are the same for every known device, the software one
    // included. Fields not set here stay zero.
    caps->NumBackwardRefSamples = offer_.numBackwardRefSamples;
    caps->ProcAmpControlCaps = offer_.procAmpControls;
    caps->VideoProcessorOperations = offer_.processorOperations;
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetProcAmpRange(REFGUID device, const DXVA2_VideoDesc* desc, D3DFORMAT renderTargetFormat, UINT control,
                          DXVA2_ValueRange* range) noexcept override try {
    if (!desc || !range || !Knows(device) || renderTargetFormat != D3DFMT_X8R8G8B8) return E_INVALIDARG;
    for (int k = 0; k < 4; ++k) {
      // The control must equal a single bit: brightness and contrast combined match no entry and
      // end in E_INVALIDARG, as does a control that the offer does not include.
      if (control != kProcAmpBits[k]) continue;
      if (!(offer_.procAmpControls & control)) return E_INVALIDARG;
      *range = offer_.procAmpRanges[k];
      return S_OK;
    }
    return E_INVALIDARG;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT CreateVideoProcessor(REFGUID device, const DXVA2_VideoDesc* desc, D3DFORMAT renderTargetFormat, UINT,
                               IDirectXVideoProcessor** processor) noexcept override try {
    // Attempts are recorded before any check and successes separately below, so comparing the two
    // lists shows which requests were turned down.
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.processorAttempts.push_back(device); });
    if (!desc || !processor || renderTargetFormat != D3DFMT_X8R8G8B8) return E_INVALIDARG;
    // A refused device is still listed and still answers the queries above; it fails only here, so
    // callers must be ready to try another device after a successful capability query.
    if (!Knows(device) || Offers(offer_.refusedProcessors, device)) return E_FAIL;
    const HRESULT hr = CreateComObject<HostVideoProcessor>(processor, NoInit{}, device, *desc);
    if (SUCCEEDED(hr))
      WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.processorsMade.push_back(device); });
    return hr;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  // The software processor exists whatever the driver reports.
  bool Knows(REFGUID device) const {
    return device == DXVA2_VideoProcSoftwareDevice || Offers(offer_.processorDevices, device);
  }

  const D3DCAPS9 caps_;
  const HostAdapterOffer offer_;
};

}  // namespace
}  // namespace platform::gfx

HRESULT DXVA2CreateVideoService(IDirect3DDevice9Ex* device, REFIID iid, void** service) {
  if (!device || !service) return E_POINTER;
  if (iid != IID_IDirectXVideoProcessorService) return E_NOINTERFACE;
  platform::gfx::HostAdapterOffer offer = platform::gfx::CurrentHostAdapterOffer();
  // Decided before the device is examined, so a refusing offer gives E_FAIL whatever device was
  // passed.
  if (offer.refuseVideoService) return E_FAIL;
  platform::ComPtr<IHostDevice9> host;
  // The service needs the capabilities that IHostDevice9 gives, so a device without that interface
  // is rejected.
  if (FAILED(device->QueryInterface(IID_IHostDevice9, host.ReleaseAndGetVoidAddress()))) return E_INVALIDARG;
  // The cast is valid because iid was checked above to be exactly this interface.
  return platform::CreateComObject<platform::gfx::HostVideoService>(
      reinterpret_cast<IDirectXVideoProcessorService**>(service), platform::NoInit{}, host->Caps(), std::move(offer));
}

// Must stay paired with CoTaskMemFree below: both use the C heap, so blocks from one may not go to
// another allocator's release function.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes); }

// A null block is allowed, as free ignores it, so an empty list can be released without a check.
void CoTaskMemFree(void* block) { std::free(block); }
