/*
 * Draws a track's pictures into a window through Direct3D 9Ex and a DXVA2 video processor.
 * Initialize must run first and in its fixed order: clone the track format, create the converters,
 * the device, the processor and then the black frame, because the device step may shrink the
 * clone's size that the later steps read. For each picture RenderFrame adapts size and fields,
 * ConfigureVideoSample fills a surface and the blit parameters, and BlitAndPresent shows it
 * together with the queued past pictures. Enqueue then keeps that picture as a reference and
 * passes surfaces no longer needed to the cache from which CopyToSurface takes them.
 */
#include "RovaTool/renderers/CDxva2Renderer.h"

#include <vector>

#include "RovaTool/renderers/RendererFrames.h"
#include "RovaTool/renderers/RendererGeometry.h"
#include "RovaTool/renderers/RotatedQuad.h"
#include "platform/com/Boundary.h"
#include "platform/gfx/PresentTarget.h"

namespace {

// Bit in the creation flags: set, Present follows the default interval; clear, it returns without
// waiting for the display.
constexpr INT kPresentInStep = 0x1;
constexpr INT kProgressive = 2;
constexpr INT kNoDeinterlacing = 1;
constexpr INT kBobDeinterlacing = 5;
constexpr INT kDriverDeinterlacing[]{9, 10};
constexpr std::size_t kSurfaceCacheSize = 8;
constexpr INT kLastStandardDefinitionRows = 719;
constexpr D3DCOLOR kOpaqueBlack = 0xff000000;
// DXVA2 sample times count in units of 100 ns, so ten million make a second.
constexpr INT64 kUnitsPerSecond = 10000000;
// DXVA2_Fixed32 stores the fraction before the integer part, so {0, 1} is 1.0, full opacity.
constexpr DXVA2_Fixed32 kOpaque{0, 1};

// Tried from top to bottom, fastest first: hardware vertex processing, software vertex processing,
// then the reference rasteriser. All of them ask for a multithreaded device.
constexpr std::pair<D3DDEVTYPE, DWORD> kDeviceOrder[]{
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
};

constexpr UINT kProcAmpControls[]{DXVA2_ProcAmp_Brightness, DXVA2_ProcAmp_Contrast, DXVA2_ProcAmp_Hue,
                                  DXVA2_ProcAmp_Saturation};

// Field order 0 means the even (top) field comes first and 1 the odd one; any other value,
// including kProgressive, counts as progressive.
UINT SampleFormatFor(INT fieldOrder) {
  if (fieldOrder == 0) return DXVA2_SampleFieldInterleavedEvenFirst;
  if (fieldOrder == 1) return DXVA2_SampleFieldInterleavedOddFirst;
  return DXVA2_SampleProgressiveFrame;
}

bool IsDriverDeinterlacing(INT code) {
  for (const INT driverCode : kDriverDeinterlacing)
    if (code == driverCode) return true;
  return false;
}

// A failed query or a missing range object counts as limited range, so only an explicit non-zero
// range yields full range.
[[nodiscard]] bool FullRangeOf(IRovaVideoInfo* format) {
  platform::ComPtr<IRovaVideoRangeInfo> range;
  return SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range && range->GetRange() != 0;
}

// Describes BT.709 video; callers choose just the field layout and the nominal range. The masks
// match the widths of the bit fields, 8 bits for the sample format and 3 for the range.
DXVA2_ExtendedFormat VideoFormat(UINT sampleFormat, UINT nominalRange) {
  DXVA2_ExtendedFormat format{};
  format.SampleFormat = sampleFormat & 0xff;
  format.VideoChromaSubsampling = DXVA2_VideoChromaSubsampling_MPEG2;
  format.NominalRange = nominalRange & 0x7;
  format.VideoTransferMatrix = DXVA2_VideoTransferMatrix_BT709;
  format.VideoLighting = DXVA2_VideoLighting_dim;
  format.VideoPrimaries = DXVA2_VideoPrimaries_BT709;
  format.VideoTransferFunction = DXVA2_VideoTransFunc_709;
  return format;
}

}  // namespace

HRESULT CDxva2Renderer::Create(IRovaRenderer** out, IRovaLogger* logger, HWND window, IRovaVideoInfo* trackFormat,
                               INT deinterlaceCode, INT pauseFieldCode, INT flags) {
  // Checked here because Initialize calls Clone on the pointer at once.
  if (!trackFormat) return E_POINTER;
  return platform::CreateComObject<CDxva2Renderer>(
      out, [trackFormat, flags](CDxva2Renderer& renderer) { return renderer.Initialize(trackFormat, flags); }, logger,
      window, deinterlaceCode, pauseFieldCode);
}

CDxva2Renderer::CDxva2Renderer(IRovaLogger* logger, HWND window, INT deinterlaceCode, INT pauseFieldCode)
    : CRovaRendererModes(deinterlaceCode, pauseFieldCode),
      log_(logger),
      window_(window),
      deinterlaceCode_(deinterlaceCode),
      bridge_(logger) {}

HRESULT CDxva2Renderer::Initialize(IRovaVideoInfo* trackFormat, INT flags) {
  // Work on a clone: the field order and the size are changed below, and the caller's object must
  // not see that.
  HRESULT hr = trackFormat->Clone(trackFormat_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Marking the clone progressive switches deinterlacing off everywhere at once: SampleFormatFor
  // then reports progressive samples, and BlitAndPresent presents each picture once instead of
  // twice.
  if (deinterlaceCode_ == kNoDeinterlacing) trackFormat_->SetFieldOrder(kProgressive);
  // One converter for each route in the Converter enum, indexed by its values. If one can't be
  // created, the whole renderer fails.
  for (auto& converter : converters_) {
    converter.reset(platform::codecsdk::UCC_Create(bridge_.Callbacks()));
    if (!converter) {
      log_.Error(L"UCC_Create() return nullptr");
      return E_FAIL;
    }
  }
  hr = CreateDevice(flags);
  if (SUCCEEDED(hr)) hr = CreateVideoProcessor();
  if (FAILED(hr)) return hr;
  log_.Info(L"create dummy black frame");
  // Made last, from the clone whose size already fits the device. RenderFrame shows this frame
  // when it is called without a picture.
  return CreateDummyBlackFrame(trackFormat_.Get(), log_.Get(), blackFrame_.ReleaseAndGetAddressOf());
}

HRESULT CDxva2Renderer::CreateDevice(INT flags) {
  log_.Info(L"create D3D9 device()");
  HRESULT hr = Direct3DCreate9Ex(D3D_SDK_VERSION, direct3D_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"Direct3DCreate9Ex() failed %x", hr);
    return E_FAIL;
  }
  // The texture limits read here bound the track size below and, in Resized, the size of each
  // picture.
  hr = direct3D_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps_);
  if (FAILED(hr)) {
    log_.Error(L"GetDeviceCaps() failed %x", hr);
    return E_FAIL;
  }
  const SIZE fitted = HalveToFit(trackFormat_->GetWidth(), trackFormat_->GetHeight(),
                                 static_cast<INT>(caps_.MaxTextureWidth), static_cast<INT>(caps_.MaxTextureHeight));
  // From here on the clone's size is also the size of the back buffer, the processor's target and
  // the rotation texture. They must agree, so change it nowhere else without rebuilding all three.
  trackFormat_->SetSize(RovaMakePair(static_cast<UINT>(fitted.cx), static_cast<UINT>(fitted.cy)));

  D3DPRESENT_PARAMETERS parameters{};
  // The back buffer has the track's size, not the window's; Present stretches it to the window.
  // That is why the destination rectangles are computed with the window's size as well.
  parameters.BackBufferWidth = static_cast<UINT>(fitted.cx);
  parameters.BackBufferHeight = static_cast<UINT>(fitted.cy);
  // Must stay the format CreateDxvaVideoProcessor asks for as render target, since the processor
  // writes straight into the back buffer when nothing is rotated.
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 2;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window_;
  parameters.Windowed = TRUE;
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_VIDEO;
  parameters.PresentationInterval =
      (flags & kPresentInStep) ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  for (const auto& [type, behaviour] : kDeviceOrder) {
    // CreateDeviceEx may write to the parameters it is given, so each attempt starts from a fresh
    // copy.
    D3DPRESENT_PARAMETERS tried = parameters;
    hr = direct3D_->CreateDeviceEx(D3DADAPTER_DEFAULT, type, window_, behaviour, &tried, nullptr,
                                   device_.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) return S_OK;
  }
  log_.Error(L"CreateDeviceEx() failed %x", hr);
  return E_FAIL;
}

HRESULT CDxva2Renderer::CreateVideoProcessor() {
  HRESULT hr =
      DXVA2CreateVideoService(device_.Get(), IID_IDirectXVideoProcessorService, service_.ReleaseAndGetVoidAddress());
  if (FAILED(hr)) {
    log_.Error(L"DXVA2CreateVideoService() failed %x", hr);
    return hr;
  }
  DXVA2_VideoDesc desc{};
  desc.SampleWidth = static_cast<UINT>(trackFormat_->GetWidth());
  desc.SampleHeight = static_cast<UINT>(trackFormat_->GetHeight());
  desc.SampleFormat.SampleFormat = SampleFormatFor(trackFormat_->GetFieldOrder()) & 0xff;
  desc.SampleFormat.VideoChromaSubsampling = DXVA2_VideoChromaSubsampling_Cosited;
  desc.SampleFormat.NominalRange = DXVA2_NominalRange_16_235;
  // Chosen by the fitted height: 720 rows and more give BT.709, while 576 or 480 rows give BT.601.
  desc.SampleFormat.VideoTransferMatrix = trackFormat_->GetHeight() > kLastStandardDefinitionRows
                                              ? DXVA2_VideoTransferMatrix_BT709
                                              : DXVA2_VideoTransferMatrix_BT601;
  desc.SampleFormat.VideoLighting = DXVA2_VideoLighting_dim;
  desc.SampleFormat.VideoPrimaries = DXVA2_VideoPrimaries_BT709;
  desc.SampleFormat.VideoTransferFunction = DXVA2_VideoTransFunc_709;
  desc.Format = static_cast<D3DFORMAT>(trackFormat_->GetCanonicalFourCC());
  const UINT64 rate = trackFormat_->GetFrameRate();
  // The rate packs the numerator into the low 32 bits and the denominator into the high 32 bits:
  // 30000 low and 1001 high is 29.97 pictures a second.
  desc.InputSampleFreq = {static_cast<UINT>(rate), static_cast<UINT>(rate >> 32)};
  desc.OutputFrameFreq = desc.InputSampleFreq;

  UINT count = 0;
  GUID* reported = nullptr;
  hr = service_->GetVideoProcessorDeviceGuids(&desc, &count, &reported);
  if (FAILED(hr)) {
    log_.Error(L"GetVideoProcessorDeviceGuids() failed %x", hr);
    return hr;
  }
  // Also guards reported[0] below, which exists only if the driver listed at least one device.
  if (count == 0) {
    CoTaskMemFree(reported);
    log_.Error(L"video processor device couldn't be found");
    return E_FAIL;
  }
  std::vector<GUID> candidates;
  // The driver's first device is used only for the driver deinterlacing codes. Its GUID is copied
  // before the array, which the caller owns, is freed.
  if (IsDriverDeinterlacing(deinterlaceCode_)) candidates.push_back(reported[0]);
  CoTaskMemFree(reported);
  if (deinterlaceCode_ == kBobDeinterlacing || IsDriverDeinterlacing(deinterlaceCode_))
    candidates.push_back(DXVA2_VideoProcBobDevice);
  // These two are the fallback for every code. Code 9 thus tries the driver's device, bob,
  // progressive and software in that order, code 5 starts at bob, and code 1 starts at
  // progressive.
  candidates.push_back(DXVA2_VideoProcProgressiveDevice);
  candidates.push_back(DXVA2_VideoProcSoftwareDevice);

  for (const GUID& candidate : candidates) {
    // An exception from one candidate is logged and treated like a failure, so the next one still
    // gets its turn.
    try {
      if (SUCCEEDED(CreateDxvaVideoProcessor(desc, candidate))) return S_OK;
    } catch (...) {
      log_.Error(L"CreateDxvaVideoProcessor() throw exception");
    }
  }
  // No candidate worked: the service is dropped too, and creation of the renderer fails.
  processor_ = nullptr;
  service_ = nullptr;
  return E_FAIL;
}

HRESULT CDxva2Renderer::CreateDxvaVideoProcessor(const DXVA2_VideoDesc& desc, REFGUID device) {
  UINT count = 0;
  D3DFORMAT* formats = nullptr;
  HRESULT hr = service_->GetVideoProcessorRenderTargets(device, &desc, &count, &formats);
  if (FAILED(hr)) return hr;
  bool rgbTarget = false;
  for (UINT i = 0; i < count; ++i) rgbTarget = rgbTarget || formats[i] == D3DFMT_X8R8G8B8;
  CoTaskMemFree(formats);
  // The device must be able to write the back buffer's format, otherwise the blit has no valid
  // target.
  if (!rgbTarget) return E_FAIL;

  // Kept in a member because Enqueue later reads the number of past references from it. A further
  // candidate overwrites it, so it ends up describing the device that was accepted.
  hr = service_->GetVideoProcessorCaps(device, &desc, D3DFMT_X8R8G8B8, &processorCaps_);
  if (FAILED(hr)) return hr;
  const UINT stretch = DXVA2_VideoProcess_StretchX | DXVA2_VideoProcess_StretchY;
  // Both directions are required, since pictures are scaled to rectangles whose width and height
  // vary independently.
  if ((processorCaps_.VideoProcessorOperations & stretch) != stretch) return E_FAIL;

  // Must stay in the order of kProcAmpControls, as one index serves both arrays.
  DXVA2_Fixed32* values[]{&procAmp_.Brightness, &procAmp_.Contrast, &procAmp_.Hue, &procAmp_.Saturation};
  for (std::size_t k = 0; k < std::size(kProcAmpControls); ++k) {
    // A control the device lacks has no range to query; its value stays as it is, zero from the
    // start.
    if (!(processorCaps_.ProcAmpControlCaps & kProcAmpControls[k])) continue;
    DXVA2_ValueRange range{};
    hr = service_->GetProcAmpRange(device, &desc, D3DFMT_X8R8G8B8, kProcAmpControls[k], &range);
    if (FAILED(hr)) return hr;
    *values[k] = range.DefaultValue;
  }

  processor_ = nullptr;
  hr = service_->CreateVideoProcessor(device, &desc, D3DFMT_X8R8G8B8, 0, processor_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    // Queued and cached surfaces came from the service for an earlier processor, so none may
    // survive as a reference.
    ForgetPictures();
    processor_ = nullptr;
  }
  return hr;
}

void CDxva2Renderer::ForgetPictures() {
  queue_.clear();
  surfaceCache_.clear();
}

// Exceptions must not leave this noexcept method; the handler at the end turns them into an
// HRESULT.
HRESULT CDxva2Renderer::RenderFrame(IRovaVideoFrame* frame, UINT repeated, UINT insetPixels) noexcept try {
  RECT window{};
  platform::gfx::GetWindowRect(window_, &window);
  // A window without area, such as a minimised one, shows nothing. S_FALSE tells the caller so,
  // and neither the queue nor the frame counter moves.
  if (window.right - window.left < 1 || window.bottom - window.top < 1) return S_FALSE;
  windowWidth_ = window.right - window.left;
  windowHeight_ = window.bottom - window.top;
  // Stored with the window size because PresentOnce needs them for a rotated picture and doesn't
  // receive them as arguments.
  insetPixels_ = insetPixels;

  platform::ComPtr<IRovaVideoFrame> shown(frame ? frame : blackFrame_.Get());
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = shown->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A picture of no area has nothing to draw.
  if (format->GetWidth() <= 0 || format->GetHeight() <= 0) return S_FALSE;

  // Null means either that the picture already fits or that shrinking failed; in both cases the
  // current picture goes on.
  if (platform::ComPtr<IRovaVideoFrame> resized = Resized(shown.Get())) shown = std::move(resized);
  // A repeated picture, as in a pause, is converted according to the pause field mode. This is
  // best effort: on failure the picture is shown unconverted.
  if (repeated) {
    // Read after the resize, because the replacement frame may live in another kind of memory than
    // the original.
    const Converter converter = shown->GetMemoryKind() == RovaVideoMemoryKind_D3D11Texture ? kTextureUpload : kResize;
    platform::ComPtr<IRovaVideoFrame> progressive;
    if (SUCCEEDED(ConvertPauseField({converters_[converter].get(), bridge_.Callbacks(), log_}, shown.Get(),
                                    GetPauseFieldMode(), progressive.ReleaseAndGetAddressOf())) &&
        progressive)
      shown = std::move(progressive);
  }

  auto reservoir = std::make_shared<SAMPLE_RESERVOIR>();
  DXVA2_VideoProcessBltParams parameters{};
  hr = ConfigureVideoSample(shown.Get(), insetPixels, *reservoir, parameters);
  if (FAILED(hr)) {
    log_.Error(L"ConfigureVideoSample() failed %x", hr);
    return hr;
  }
  return BlitAndPresent(std::move(reservoir), parameters);
} catch (...) {
  return platform::ResultOfCurrentException();
}

platform::ComPtr<IRovaVideoFrame> CDxva2Renderer::Resized(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()))) return nullptr;
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  // The usual case: both sides are within the device's limits and no copy is made.
  if (width <= static_cast<INT>(caps_.MaxTextureWidth) && height <= static_cast<INT>(caps_.MaxTextureHeight))
    return nullptr;
  platform::ComPtr<IRovaVideoInfo> newFormat;
  if (FAILED(format->Clone(newFormat.ReleaseAndGetAddressOf()))) return nullptr;
  const SIZE fitted =
      HalveToFit(width, height, static_cast<INT>(caps_.MaxTextureWidth), static_cast<INT>(caps_.MaxTextureHeight));
  (void)newFormat->SetFourCC(VideoFourCC_NV12);  // In the table.
  newFormat->SetSize(RovaMakePair(static_cast<UINT>(fitted.cx), static_cast<UINT>(fitted.cy)));
  platform::ComPtr<IRovaVideoFrame> converted;
  if (FAILED(ConvertIntoFormat({converters_[kResize].get(), bridge_.Callbacks(), log_}, frame, newFormat.Get(),
                               log_.Get(), converted.ReleaseAndGetAddressOf())))
    return nullptr;
  return converted;
}

HRESULT CDxva2Renderer::ConfigureVideoSample(IRovaVideoFrame* frame, UINT insetPixels, SAMPLE_RESERVOIR& reservoir,
                                             DXVA2_VideoProcessBltParams& parameters) {
  // Comes first, because the sample below points to the surface this call fills, and a failed copy
  // must not use up a time slot.
  HRESULT hr = CopyToSurface(frame, reservoir);
  if (FAILED(hr)) {
    log_.Error(L"CopyToSurface() failed %x", hr);
    return hr;
  }
  const UINT64 rate = trackFormat_->GetFrameRate();
  // Widened to 64 bits so that the products below don't overflow 32 bits.
  const INT64 numerator = static_cast<UINT>(rate);
  const INT64 denominator = static_cast<UINT>(rate >> 32);
  // Without a rate every sample sits at time 0.
  const INT64 start = numerator == 0 ? 0 : frameCounter_ * denominator * kUnitsPerSecond / numerator;
  // Multiplying before dividing keeps the times free of drift, and each end equals the next start.
  // At 25/1, picture 3 runs from 1200000 to 1600000; at 30000/1001, picture 1 runs from 333666 to
  // 667333.
  const INT64 end = numerator == 0 ? 0 : (frameCounter_ + 1) * denominator * kUnitsPerSecond / numerator;
  ++frameCounter_;

  const INT cloneWidth = trackFormat_->GetWidth();
  const INT cloneHeight = trackFormat_->GetHeight();
  const UINT sampleFormat = SampleFormatFor(trackFormat_->GetFieldOrder());
  parameters = {};
  parameters.TargetFrame = start;
  parameters.TargetRect = {0, 0, cloneWidth, cloneHeight};
  // Given in the order Cr, Cb, Y, alpha with 16 bits each: neutral chroma and luma 16 shifted up
  // by 8, which is opaque black in limited range.
  parameters.BackgroundColor = {0x8000, 0x8000, 0x1000, 0xffff};
  parameters.DestFormat = VideoFormat(sampleFormat, DXVA2_NominalRange_0_255);
  parameters.ProcAmpValues = procAmp_;
  parameters.Alpha = kOpaque;
  parameters.DestData = DXVA2_DestData_TFF;

  platform::ComPtr<IRovaVideoInfo> format;
  hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Rounds down to even sizes, so 1921 becomes 1920 and the odd last column is left out of the
  // source rectangle.
  const INT width = format->GetWidth() / 2 * 2;
  const INT height = format->GetHeight() / 2 * 2;
  DXVA2_VideoSample& sample = reservoir.sample;
  sample = {};
  sample.Start = start;
  sample.End = end;
  sample.SampleFormat =
      VideoFormat(sampleFormat, FullRangeOf(format.Get()) ? DXVA2_NominalRange_0_255 : DXVA2_NominalRange_16_235);
  // A plain pointer without a reference. The reservoir owns the surface, so it has to live as long
  // as its sample is passed to the processor, which is why the queue holds whole reservoirs.
  sample.SrcSurface = reservoir.surface.Get();
  sample.SrcRect = SourceRectFor3D(Get3DMode(), width, height);
  sample.PlanarAlpha = kOpaque;
  // A turned picture first fills the whole intermediate target; PresentOnce applies shape, inset
  // and window size when it draws the quad. Applying them here too would do it twice.
  if (RotationOf(GetRotation()) != 0)
    sample.DstRect = {0, 0, cloneWidth, cloneHeight};
  else
    sample.DstRect = DestinationRect(
        {cloneWidth, cloneHeight,
         AspectPairOf(GetAspectMode(), format->GetDisplayAspectRatio(), format->GetWidth(), format->GetHeight()), 0,
         windowWidth_, windowHeight_, insetPixels});
  return S_OK;
}

HRESULT CDxva2Renderer::CopyToSurface(IRovaVideoFrame* frame, SAMPLE_RESERVOIR& reservoir) {
  const INT kind = frame->GetMemoryKind();
  if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) {
    log_.Error(L"Unsupported video frame type : %d", kind);
    return E_NOTIMPL;
  }
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const UINT width = static_cast<UINT>(format->GetWidth());
  const UINT height = static_cast<UINT>(format->GetHeight());
  const auto surfaceFormat = static_cast<D3DFORMAT>(format->GetCanonicalFourCC());
  // Reuse a retired surface of exactly the same size and format. It is moved out of the cache, so
  // no later picture can overwrite it while it serves as a reference.
  for (auto cached = surfaceCache_.begin(); cached != surfaceCache_.end(); ++cached) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED((*cached)->GetDesc(&desc)) && desc.Width == width && desc.Height == height &&
        desc.Format == surfaceFormat) {
      reservoir.surface = std::move(*cached);
      surfaceCache_.erase(cached);
      break;
    }
  }
  if (!reservoir.surface) {
    hr = service_->CreateSurface(width, height, 0, surfaceFormat, D3DPOOL_DEFAULT, 0, DXVA2_VideoSoftwareRenderTarget,
                                 reservoir.surface.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) {
      log_.Error(L"CreateSurface() failed %x", hr);
      return hr;
    }
  }

  FramePixels pixels;
  hr = pixels.Open(frame, D3D11_MAP_READ);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  // Discarding is fine because the whole picture is written anew, even into a reused surface.
  hr = reservoir.surface->LockRect(&locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) return hr;
  const PictureMemory& source = pixels.Memory();
  const PictureMemory destination{format.Get(),        static_cast<BYTE*>(locked.pBits), locked.Pitch,
                                  format->GetFourCC(), static_cast<INT>(height),         0};
  // System memory and texture frames use different converters, so neither disturbs the other's
  // state when the kinds alternate.
  const Converter converter = kind == RovaVideoMemoryKind_System ? kSystemUpload : kTextureUpload;
  hr = TransformPicture({converters_[converter].get(), bridge_.Callbacks(), log_}, source, destination, 0);
  // Unlocked before the result is looked at, since a surface left locked after a failed conversion
  // couldn't be used by the processor.
  reservoir.surface->UnlockRect();
  return hr;
}

HRESULT CDxva2Renderer::BlitAndPresent(std::shared_ptr<SAMPLE_RESERVOIR> current,
                                       DXVA2_VideoProcessBltParams& parameters) {
  std::vector<DXVA2_VideoSample> samples;
  // The processor expects samples in order of time: past references from the oldest on, the
  // current picture last.
  for (const auto& queued : queue_) samples.push_back(queued->sample);
  samples.push_back(current->sample);
  const INT fieldOrder = trackFormat_->GetFieldOrder();
  const bool interlaced = fieldOrder == 0 || fieldOrder == 1;

  HRESULT hr = PresentOnce(samples, parameters);
  // An interlaced picture is presented twice, once for each field. The second target time lies
  // halfway: a picture from 1200000 to 1600000 is shown for 1200000 and then for 1400000.
  if (SUCCEEDED(hr) && interlaced) {
    parameters.TargetFrame = (current->sample.Start + current->sample.End) / 2;
    hr = PresentOnce(samples, parameters);
  }
  // Queued even if presenting failed, so the next picture still finds its predecessor. It must
  // come after both blits, because it may give up the current surface at once.
  Enqueue(std::move(current));
  return hr;
}

HRESULT CDxva2Renderer::PresentOnce(const std::vector<DXVA2_VideoSample>& samples,
                                    const DXVA2_VideoProcessBltParams& parameters) {
  const auto count = static_cast<UINT>(samples.size());
  const INT rotation = RotationOf(GetRotation());
  platform::ComPtr<IDirect3DSurface9> backBuffer;
  HRESULT hr;
  if (rotation == 0) {
    hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = processor_->VideoProcessBlt(backBuffer.Get(), &parameters, samples.data(), count, nullptr);
  } else {
    // The video processor isn't asked to rotate: it draws upright into a texture, which is then
    // drawn turned onto the back buffer.
    hr = EnsureRotationTarget();
    if (SUCCEEDED(hr))
      hr = processor_->VideoProcessBlt(rotationSurface_.Get(), &parameters, samples.data(), count, nullptr);
    if (SUCCEEDED(hr)) hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
    // The quad covers only its target rectangle, and the discard swap effect leaves the buffer's
    // old content undefined, so the bars around it need clearing each time.
    if (SUCCEEDED(hr)) hr = device_->ColorFill(backBuffer.Get(), nullptr, kOpaqueBlack);
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(hr)) hr = backBuffer->GetDesc(&desc);
    if (SUCCEEDED(hr)) {
      // Turned, the picture keeps the track's own shape: the aspect mode
      // has no effect here.
      const RECT target = DestinationRect(
          {desc.Width, desc.Height,
           AspectPairOf(0, trackFormat_->GetDisplayAspectRatio(), trackFormat_->GetWidth(), trackFormat_->GetHeight()),
           rotation, windowWidth_, windowHeight_, insetPixels_});
      hr = DrawRotatedQuad(device_.Get(), rotationTexture_.Get(), backBuffer.Get(), target, rotation);
    }
  }
  if (FAILED(hr)) return hr;
  // Null rectangles and window mean the whole back buffer goes to the whole client area of the
  // device's window.
  return device_->Present(nullptr, nullptr, nullptr, nullptr);
}

HRESULT CDxva2Renderer::EnsureRotationTarget() {
  const auto width = static_cast<UINT>(trackFormat_->GetWidth());
  const auto height = static_cast<UINT>(trackFormat_->GetHeight());
  // Kept between pictures, so the texture is created on the first rotated picture and again only
  // if the size differs.
  if (rotationSurface_ && rotationWidth_ == width && rotationHeight_ == height) return S_OK;
  rotationSurface_ = nullptr;
  rotationTexture_ = nullptr;
  HRESULT hr = device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                      rotationTexture_.ReleaseAndGetAddressOf(), nullptr);
  if (SUCCEEDED(hr)) hr = rotationTexture_->GetSurfaceLevel(0, rotationSurface_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    // After a failure the surface is null, so the test at the top fails and the next picture tries
    // again.
    rotationTexture_ = nullptr;
    return hr;
  }
  rotationWidth_ = width;
  rotationHeight_ = height;
  return S_OK;
}

void CDxva2Renderer::Enqueue(std::shared_ptr<SAMPLE_RESERVOIR> reservoir) {
  queue_.push_back(std::move(reservoir));
  // Keeps as many past pictures as the device can use. With two, the third picture pushes out the
  // first; with none, the picture just shown retires immediately.
  while (queue_.size() > processorCaps_.NumBackwardRefSamples) {
    // Retired surfaces join at the back and the oldest drop out beyond eight, so surfaces of a
    // former picture size age out by themselves.
    surfaceCache_.push_back(std::move(queue_.front()->surface));
    queue_.pop_front();
    while (surfaceCache_.size() > kSurfaceCacheSize) surfaceCache_.pop_front();
  }
}
