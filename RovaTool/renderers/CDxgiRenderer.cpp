/*
 * Shows decoded pictures in a window through the Direct3D 11 video processor and a flip-model swap
 * chain. Initialize builds a chain in which each step reads what earlier ones stored: device,
 * display facts, swap chain, processor, output view, black frame. RenderFrame then converts the
 * picture if needed, puts it into a texture with an input view, blits, presents and queues it. The
 * queue supplies past and future references to later blits, and pictures leaving it hand their
 * textures and views to two small caches for reuse. Conversion problems mostly fall back to the
 * unconverted picture, while upload problems end the call.
 */
#include "RovaTool/renderers/CDxgiRenderer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaTool/records/CRovaVideoColorDescriptionInfo.h"
#include "RovaTool/renderers/RendererFrames.h"
#include "RovaTool/renderers/RendererGeometry.h"
#include "platform/com/Boundary.h"
#include "platform/gfx/PresentTarget.h"

namespace {

constexpr INT kPresentInStep = 0x1;
constexpr INT kForceConvert = 0x4;
// Largest width or height taken without shrinking; it equals the 2D texture limit of Direct3D
// feature level 11.
constexpr INT kSizeBound = 16384;
constexpr INT kNoDeinterlacing = 1;
// Deinterlace modes in which Blt passes queued pictures to the processor as references; in other
// modes the shown picture goes alone.
constexpr INT kReferenceCodes[]{9, 10};
// Field orders other than these two count as progressive, both when the processor is described and
// when a picture is drawn.
constexpr INT kTopFieldFirst = 0;
constexpr INT kBottomFieldFirst = 1;
// The colour values here are code points of the H.273 video colour description, where one number
// can mean different things in different fields: 1 is BT.709 as primaries, as transfer and as
// matrix.
constexpr INT kPrimariesBt709 = 1;
constexpr INT kPrimariesBt2020 = 9;
constexpr INT kTransferPq = 16;
constexpr INT kTransferHlg = 18;
constexpr INT kUnspecified = 2;
constexpr std::size_t kCacheSize = 8;
// Covers the four deinterlacing bits of ProcessorCaps: blend, bob, adaptive and motion
// compensation. The inverse telecine and frame rate conversion bits above them are masked off.
constexpr UINT kDeinterlaceCaps = 0xF;
// Compared with a strict greater-than, so a display counts as ten-bit from 10 bits per colour on.
constexpr UINT kTenBits = 9;
constexpr float kChromaticityScale = 50000.0f;

// Tried in this order until one creates a device: the GPU, then the WARP software rasteriser, then
// the reference device.
constexpr D3D_DRIVER_TYPE kDriverTypes[]{D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP, D3D_DRIVER_TYPE_REFERENCE};
constexpr D3D_FEATURE_LEVEL kFeatureLevels[]{D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                             D3D_FEATURE_LEVEL_10_0};

bool IsReferenceCode(INT code) {
  return std::find(std::begin(kReferenceCodes), std::end(kReferenceCodes), code) != std::end(kReferenceCodes);
}

// What the colour space choices need to know of a picture. The defaults stand for a picture that
// says nothing about its colours; StreamColourSpace turns them into studio-range BT.709.
struct ColourFacts {
  INT range = 0;
  INT primaries = kUnspecified;
  INT transfer = kUnspecified;
};

// Range and colour description are optional parts of a format. A failed call or a null result
// leaves the defaults in place, so callers need no error path.
ColourFacts ColourOf(IRovaVideoInfo* format) {
  ColourFacts facts;
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range) facts.range = range->GetRange();
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(format->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    facts.primaries = colour->GetColorPrimaries();
    facts.transfer = colour->GetTransferCharacteristics();
  }
  return facts;
}

// The default also catches unknown codes, so a system-memory frame must have passed
// ToUploadableFormat first; otherwise its bytes would be laid out as NV12.
DXGI_FORMAT TextureFormatOf(UINT fourCC) {
  switch (fourCC) {
    case VideoFourCC_P010:
      return DXGI_FORMAT_P010;
    case VideoFourCC_AR10:
      return DXGI_FORMAT_R10G10B10A2_UNORM;
    case VideoFourCC_YUY2:
      return DXGI_FORMAT_YUY2;
    default:
      return DXGI_FORMAT_NV12;
  }
}

// Must list the same codes that TextureFormatOf maps: a code added here alone would be uploaded as
// NV12.
bool IsUploadable(UINT fourCC) {
  return fourCC == VideoFourCC_NV12 || fourCC == VideoFourCC_P010 || fourCC == VideoFourCC_AR10 ||
         fourCC == VideoFourCC_YUY2;
}

// Rows of the upload: a 4:2:0 format's chroma rows follow its luma rows.
UINT64 UploadRows(DXGI_FORMAT format, UINT height) {
  // With 1080 lines NV12 and P010 take 1080 + 540 = 1620 rows, while YUY2 and AR10 take 1080. The
  // 64-bit result keeps the later multiplication by the pitch from wrapping.
  return format == DXGI_FORMAT_NV12 || format == DXGI_FORMAT_P010 ? UINT64{height} + height / 2 : height;
}

// Bytes of picture data in one row, without padding. For a width of 1920 that is 1920 for NV12,
// 3840 for P010 and YUY2, and 7680 for the four-byte AR10 pixels.
UINT64 UploadRowBytes(DXGI_FORMAT format, UINT width) {
  switch (format) {
    case DXGI_FORMAT_NV12:
      return width;
    case DXGI_FORMAT_P010:
    case DXGI_FORMAT_YUY2:
      return UINT64{width} * 2;
    default:
      return UINT64{width} * 4;
  }
}

// Picks the DXGI space in which the processor reads the picture. BT.2020 with PQ gives studio
// range whatever the range flag says, and HLG without conversion support falls through to the
// gamma 2.2 space of BT.2020.
DXGI_COLOR_SPACE_TYPE StreamColourSpace(const ColourFacts& colour, BOOL hlgConversionSupported) {
  const bool full = colour.range != 0;
  if (colour.primaries == kPrimariesBt2020) {
    if (colour.transfer == kTransferPq) return DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020;
    if (colour.transfer == kTransferHlg && hlgConversionSupported)
      return full ? DXGI_COLOR_SPACE_YCBCR_FULL_GHLG_TOPLEFT_P2020 : DXGI_COLOR_SPACE_YCBCR_STUDIO_GHLG_TOPLEFT_P2020;
    return full ? DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P2020 : DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P2020;
  }
  // Primaries 6 and 7 select the BT.601 spaces; what is left, unspecified included, is read as
  // BT.709.
  if (colour.primaries == 6 || colour.primaries == 7)
    return full ? DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P601 : DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P601;
  return full ? DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P709 : DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709;
}

D3D11_VIDEO_PROCESSOR_COLOR_SPACE LegacyStreamColourSpace(const ColourFacts& colour) {
  D3D11_VIDEO_PROCESSOR_COLOR_SPACE space{};
  const bool full = colour.range != 0;
  // In this structure 0 means full-range RGB and 1 means limited range, the reverse of the flag in
  // ColourFacts.
  space.RGB_Range = full ? 0 : 1;
  space.YCbCr_Matrix = colour.primaries == 6 || colour.primaries == 7 ? 0 : 1;
  space.Nominal_Range = full ? D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE_0_255 : D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE_16_235;
  return space;
}

// Angles other than 90, 180 and 270 mean no rotation.
D3D11_VIDEO_PROCESSOR_ROTATION ProcessorRotation(INT rotation) {
  switch (rotation) {
    case 90:
      return D3D11_VIDEO_PROCESSOR_ROTATION_90;
    case 180:
      return D3D11_VIDEO_PROCESSOR_ROTATION_180;
    case 270:
      return D3D11_VIDEO_PROCESSOR_ROTATION_270;
    default:
      return D3D11_VIDEO_PROCESSOR_ROTATION_IDENTITY;
  }
}

// HDR10 metadata stores chromaticities as whole steps of 0.00002, so 0.5 becomes 25000. The cast
// drops the fraction, and the largest coordinate, 1.0, gives 50000, which still fits a WORD.
WORD Chromaticity(float value) { return static_cast<WORD>(value * kChromaticityScale); }

bool SameShape(const D3D11_TEXTURE2D_DESC& a, const D3D11_TEXTURE2D_DESC& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

}  // namespace

HRESULT CDxgiRenderer::Create(IRovaRenderer** out, IRovaLogger* logger, ID3D11Device* device, HWND window,
                              IRovaVideoInfo* trackFormat, INT deinterlaceCode, INT pauseFieldCode, INT flags) {
  // Checked before construction because the constructor reads the track's size through this
  // pointer.
  if (!trackFormat) return E_POINTER;
  return platform::CreateComObject<CDxgiRenderer>(
      out, [](CDxgiRenderer& renderer) { return renderer.Initialize(); }, logger, device, window, trackFormat,
      deinterlaceCode, pauseFieldCode, flags);
}

CDxgiRenderer::CDxgiRenderer(IRovaLogger* logger, ID3D11Device* device, HWND window, IRovaVideoInfo* trackFormat,
                             INT deinterlaceCode, INT pauseFieldCode, INT flags)
    : CRovaRendererModes(deinterlaceCode, pauseFieldCode),
      log_(logger),
      window_(window),
      trackFormat_(trackFormat),
      vsync_((flags & kPresentInStep) ? TRUE : FALSE),
      forceConvert_((flags & kForceConvert) ? TRUE : FALSE),
      externalDevice_(device),
      bridge_(logger) {
  // The track's own format record takes the renderer's limit and even size.
  const SIZE fitted = HalveToFit(trackFormat->GetWidth(), trackFormat->GetHeight(), kSizeBound, kSizeBound);
  // This changes the caller's object. CreateSwapChain and CreateVideoProcessor read their sizes
  // from the same record later, so the back buffer and the processor agree with each other and
  // with the limit.
  trackFormat->SetSize(RovaMakePair(static_cast<UINT>(fitted.cx), static_cast<UINT>(fitted.cy)));
}

CDxgiRenderer::~CDxgiRenderer() {
  // The body runs before the members are destroyed, so queued pictures, then cached views and
  // textures, let go of their resources while the device is still held.
  pictureQueue_.clear();
  viewCache_.clear();
  textureCache_.clear();
}

// The order matters: CheckHdrSupport decides the back buffer format, CreateSwapChain finds the
// adapter vendor that CreateVideoProcessor looks at, and the output view needs the enumerator made
// there.
HRESULT CDxgiRenderer::Initialize() {
  converter_.reset(platform::codecsdk::UCC_Create(bridge_.Callbacks()));
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  HRESULT hr = CreateDevice();
  if (FAILED(hr)) return hr;
  // Optional: it stays null on a device without this interface, and uploads then copy the frame.
  borrowing_ = platform::QueryAs<IHostTextureBorrowing>(device_.Get());
  if (FAILED(CheckHdrSupport())) return E_FAIL;
  if (FAILED(CreateSwapChain())) {
    log_.Error(L"CreateSwapChain() failed");
    return E_FAIL;
  }
  if (FAILED(device_->QueryInterface(IID_ID3D11VideoDevice, videoDevice_.ReleaseAndGetVoidAddress()))) {
    log_.Error(L"ID3D11VideoDevice interface couldn't be found");
    return E_FAIL;
  }
  if (FAILED(immediateContext_->QueryInterface(IID_ID3D11VideoContext, videoContext_.ReleaseAndGetVoidAddress()))) {
    log_.Error(L"ID3D11VideoContext interface couldn't be found");
    return E_FAIL;
  }
  hr = CreateVideoProcessor();
  if (FAILED(hr)) return hr;
  platform::ComPtr<ID3D11Texture2D> backBuffer;
  // In Direct3D 11, buffer 0 of a flip-model chain stands for whichever buffer is the current back
  // buffer, so the one output view made here serves the later blits without being rebuilt after a
  // present.
  hr = swapChain_->GetBuffer(0, IID_ID3D11Texture2D, backBuffer.ReleaseAndGetVoidAddress());
  if (FAILED(hr)) return hr;
  const D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC outputDesc{D3D11_VPOV_DIMENSION_TEXTURE2D, 0};
  hr = videoDevice_->CreateVideoProcessorOutputView(backBuffer.Get(), enumerator_.Get(), &outputDesc,
                                                    outputView_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  log_.Info(L"create dummy black frame");
  // RenderFrame shows this picture when it is called without a frame.
  return CreateDummyBlackFrame(trackFormat_.Get(), log_.Get(), blackFrame_.ReleaseAndGetAddressOf());
}

HRESULT CDxgiRenderer::CreateDevice() {
  // A caller's device is used as it stands: only its immediate context is fetched, and multithread
  // protection is left to the caller.
  if (externalDevice_) {
    log_.Info(L"use external D3D11 device");
    device_ = externalDevice_;
    device_->GetImmediateContext(immediateContext_.ReleaseAndGetAddressOf());
    return immediateContext_ ? S_OK : E_FAIL;
  }
  log_.Info(L"create D3D11 device()");
  HRESULT hr = E_FAIL;
  for (const D3D_DRIVER_TYPE type : kDriverTypes) {
    hr = D3D11CreateDevice(nullptr, type, nullptr, 0, kFeatureLevels, static_cast<UINT>(std::size(kFeatureLevels)),
                           D3D11_SDK_VERSION, device_.ReleaseAndGetAddressOf(), nullptr,
                           immediateContext_.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) break;
  }
  if (FAILED(hr) || !device_ || !immediateContext_) {
    log_.Error(L"CreateD3D11Device() failed");
    return E_FAIL;
  }
  // Direct3D 11 contexts offer this Direct3D 10 interface too. With protection on, calls into the
  // context from several threads are serialised.
  if (const auto multithread = platform::QueryAs<ID3D10Multithread>(immediateContext_.Get()))
    multithread->SetMultithreadProtected(TRUE);
  return S_OK;
}

// Finds the display under the window and notes its colour abilities. The first output in
// enumeration order that overlaps the window decides, even if the window lies mostly on another.
// If none matches, the result is E_FAIL and Initialize gives up.
HRESULT CDxgiRenderer::CheckHdrSupport() {
  log_.Info(L"check HDR support from windows pos. preview window : %08x",
            static_cast<UINT>(reinterpret_cast<std::uintptr_t>(window_)));
  RECT window{};
  if (!platform::gfx::GetWindowRect(window_, &window)) {
    log_.Error(L"cannot get window rect");
    return E_FAIL;
  }
  platform::ComPtr<IDXGIFactory2> factory;
  HRESULT hr = CreateDXGIFactory(IID_IDXGIFactory2, factory.ReleaseAndGetVoidAddress());
  if (FAILED(hr)) return hr;
  for (UINT adapterIndex = 0;; ++adapterIndex) {
    platform::ComPtr<IDXGIAdapter1> adapter;
    // Enumeration ends with an error code after the last adapter, so a failure here is the normal
    // way out of the loop; the outputs below work the same way.
    if (FAILED(factory->EnumAdapters1(adapterIndex, adapter.ReleaseAndGetAddressOf())) || !adapter) break;
    for (UINT outputIndex = 0;; ++outputIndex) {
      platform::ComPtr<IDXGIOutput> output;
      if (FAILED(adapter->EnumOutputs(outputIndex, output.ReleaseAndGetAddressOf())) || !output) break;
      const auto output6 = platform::QueryAs<IDXGIOutput6>(output.Get());
      DXGI_OUTPUT_DESC1 desc{};
      // An output that cannot give the extended description says nothing about HDR or bit depth
      // and is passed over.
      if (!output6 || FAILED(output6->GetDesc1(&desc))) continue;
      const RECT& area = desc.DesktopCoordinates;
      // Rectangles that only touch do not overlap: a window starting at x = 1920 is not on a
      // display that covers 0 to 1920.
      if (area.left >= window.right || window.left >= area.right || area.top >= window.bottom ||
          window.top >= area.bottom)
        continue;
      log_.Info(L"  DeviceName : %s", desc.DeviceName);
      log_.Info(L"  DesktopCoordinates : (%d, %d, %d, %d)", area.left, area.top, area.right, area.bottom);
      log_.Info(L"  bit per color : %d", static_cast<INT>(desc.BitsPerColor));
      log_.Info(L"  color space : %d", static_cast<INT>(desc.ColorSpace));
      // Kept because SetColourSpaces builds the HDR metadata from the display's primaries. It is
      // set together with hdr_, so it is present whenever hdr_ is true.
      outputDesc_ = std::make_unique<DXGI_OUTPUT_DESC1>(desc);
      // PQ with BT.2020 primaries is the desktop colour space that Windows reports while HDR is
      // switched on for the display.
      hdr_ = desc.ColorSpace == DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020;
      tenBit_ = desc.BitsPerColor > kTenBits;
      if (hdr_)
        log_.Info(L"HDR is supported");
      else
        log_.Info(L"HDR is not supported");
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CDxgiRenderer::CreateSwapChain() {
  platform::ComPtr<IDXGIFactory2> factory;
  HRESULT hr = CreateDXGIFactory(IID_IDXGIFactory2, factory.ReleaseAndGetVoidAddress());
  if (FAILED(hr)) return hr;
  DXGI_SWAP_CHAIN_DESC1 desc{};
  // The back buffer has the track's size, not the window's. DXGI stretches it to the window, which
  // is why SetStreamState needs the window's proportions to keep the picture's shape.
  desc.Width = static_cast<UINT>(trackFormat_->GetWidth());
  desc.Height = static_cast<UINT>(trackFormat_->GetHeight());
  // PQ output needs ten bits per channel to avoid visible steps; a ten-bit SDR display gets the
  // same format.
  desc.Format = hdr_ || tenBit_ ? DXGI_FORMAT_R10G10B10A2_UNORM : DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.Stereo = FALSE;
  // The flip model accepts neither multisampled buffers nor fewer than two of them, so this and
  // BufferCount depend on SwapEffect.
  desc.SampleDesc = {1, 0};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 2;
  desc.Scaling = DXGI_SCALING_STRETCH;
  desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
  desc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
  desc.Flags = 0;
  hr = factory->CreateSwapChainForHwnd(device_.Get(), window_, &desc, nullptr, nullptr,
                                       swapChain_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"CreateSwapChainForHwnd() failed");
    return hr;
  }
  platform::ComPtr<IDXGIOutput> output;
  hr = swapChain_->GetContainingOutput(output.ReleaseAndGetAddressOf());
  // Success without an output still counts as a usable swap chain; the vendor flags then keep
  // their earlier values.
  if (FAILED(hr) || !output) return FAILED(hr) ? hr : S_OK;
  platform::ComPtr<IDXGIAdapter> adapter;
  hr = output->GetParent(IID_IDXGIAdapter, adapter.ReleaseAndGetVoidAddress());
  if (FAILED(hr)) return hr;
  DXGI_ADAPTER_DESC adapterDesc{};
  hr = adapter->GetDesc(&adapterDesc);
  if (FAILED(hr)) return hr;
  log_.Info(L"swap chain adapter description : %s", adapterDesc.Description);
  // These flags steer later paths: the first sends uploads through a staging texture, the second
  // makes the processor do without future pictures.
  nvidiaAdapter_ = adapterDesc.VendorId == kDxgiVendorNvidia;
  intelAdapter_ = adapterDesc.VendorId == kDxgiVendorIntel;
  return hr;
}

HRESULT CDxgiRenderer::CreateVideoProcessor() {
  log_.Info(L"CDxgiRenderer::CreateVideoProcessor()");
  const INT fieldOrder = trackFormat_->GetFieldOrder();
  const UINT64 rate = trackFormat_->GetFrameRate();
  // The packed rate holds the numerator in the low 32 bits and the denominator in the high 32
  // bits: 4294967321 is 2^32 + 25, that is 25/1.
  const DXGI_RATIONAL frameRate{static_cast<UINT>(rate), static_cast<UINT>(rate >> 32)};
  const auto width = static_cast<UINT>(trackFormat_->GetWidth());
  const auto height = static_cast<UINT>(trackFormat_->GetHeight());
  D3D11_VIDEO_PROCESSOR_CONTENT_DESC content{};
  content.InputFrameFormat = fieldOrder == kTopFieldFirst      ? D3D11_VIDEO_FRAME_FORMAT_INTERLACED_TOP_FIELD_FIRST
                             : fieldOrder == kBottomFieldFirst ? D3D11_VIDEO_FRAME_FORMAT_INTERLACED_BOTTOM_FIELD_FIRST
                                                               : D3D11_VIDEO_FRAME_FORMAT_PROGRESSIVE;
  content.InputFrameRate = frameRate;
  content.InputWidth = width;
  content.InputHeight = height;
  // Input and output have the same rate and size, so the processor is described for deinterlacing
  // and colour work rather than for changing the frame rate.
  content.OutputFrameRate = frameRate;
  content.OutputWidth = width;
  content.OutputHeight = height;
  content.Usage = D3D11_VIDEO_USAGE_PLAYBACK_NORMAL;

  HRESULT hr = videoDevice_->CreateVideoProcessorEnumerator(&content, enumerator_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"CreateVideoProcessorEnumerator() failed : %08x", hr);
    return hr;
  }
  D3D11_VIDEO_PROCESSOR_CAPS caps{};
  hr = enumerator_->GetVideoProcessorCaps(&caps);
  if (FAILED(hr)) {
    log_.Error(L"GetVideoProcessorCaps() failed : %08x", hr);
    return hr;
  }
  UINT chosen = 0;
  UINT chosenCaps = 0;
  for (UINT index = 0; index < caps.RateConversionCapsCount; ++index) {
    D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS rateCaps{};
    if (FAILED(enumerator_->GetVideoProcessorRateConversionCaps(index, &rateCaps))) continue;
    log_.Info(L"processor index : %d, past : %d, future : %d, processor caps : %08x", static_cast<INT>(index),
              static_cast<INT>(rateCaps.PastFrames), static_cast<INT>(rateCaps.FutureFrames), rateCaps.ProcessorCaps);
    // The masked bits are compared as a number, so the highest method wins: caps of 0x2F give 15
    // and beat 0x37, which gives 7. A tie keeps the lower index, and without any deinterlacing bit
    // index 0 remains.
    if ((rateCaps.ProcessorCaps & kDeinterlaceCaps) > chosenCaps) {
      chosen = index;
      chosenCaps = rateCaps.ProcessorCaps & kDeinterlaceCaps;
    }
  }
  log_.Info(L"use processor index : %d", static_cast<INT>(chosen));
  // Without a processor that converts rates none keeps past or future
  // pictures.
  if (FAILED(enumerator_->GetVideoProcessorRateConversionCaps(chosen, &rateConversionCaps_))) rateConversionCaps_ = {};
  // With no future pictures Blt holds none back, and the queue keeps just PastFrames entries. The
  // flag comes from CreateSwapChain, which must have run before.
  if (intelAdapter_) rateConversionCaps_.FutureFrames = 0;

  hr = videoDevice_->CreateVideoProcessor(enumerator_.Get(), chosen, videoProcessor_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"CreateVideoProcessor() failed : %08x", hr);
    return hr;
  }
  // A conversion that cannot be checked counts as not supported.
  if (const auto enumerator1 = platform::QueryAs<ID3D11VideoProcessorEnumerator1>(enumerator_.Get());
      enumerator1 && FAILED(enumerator1->CheckVideoProcessorFormatConversion(
                         DXGI_FORMAT_P010, DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020, DXGI_FORMAT_P010,
                         DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020, &hlgConversionSupported_)))
    hlgConversionSupported_ = FALSE;
  return hr;
}

// Runs the whole path for one picture. S_FALSE means there was nothing to draw on or nothing to
// draw; failures inside BltAndPresent are not returned, so S_OK does not prove that a picture
// reached the window.
HRESULT CDxgiRenderer::RenderFrame(IRovaVideoFrame* frame, UINT repeated, UINT insetPixels) noexcept try {
  RECT window{};
  platform::gfx::GetWindowRect(window_, &window);
  const INT64 windowWidth = window.right - window.left;
  const INT64 windowHeight = window.bottom - window.top;
  // A window without area would give the destination geometry a side of zero.
  if (windowWidth < 1 || windowHeight < 1) return S_FALSE;

  // Holds its own reference, since the steps below may replace the picture with a converted one
  // while the caller's frame stays as it was.
  platform::ComPtr<IRovaVideoFrame> shown(frame ? frame : blackFrame_.Get());
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = shown->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A picture of no area has nothing to draw.
  if (format->GetWidth() <= 0 || format->GetHeight() <= 0) return S_FALSE;

  if (forceConvert_ || hdr_ || format->GetWidth() > kSizeBound || format->GetHeight() > kSizeBound)
    shown = ConvertFrame(shown.Get());
  // Comes after ConvertFrame, which may hand back its input unchanged, so the layout has to be
  // checked on whatever picture results.
  hr = ToUploadableFormat(shown);
  if (FAILED(hr)) return hr;
  // For a repeated picture the pause-field conversion is tried according to its mode. It is
  // optional: on failure or an empty result the picture goes on as it is.
  if (repeated) {
    platform::ComPtr<IRovaVideoFrame> progressive;
    if (SUCCEEDED(ConvertPauseField({converter_.get(), bridge_.Callbacks(), log_}, shown.Get(), GetPauseFieldMode(),
                                    progressive.ReleaseAndGetAddressOf())) &&
        progressive)
      shown = std::move(progressive);
  }

  // Shared, because the picture outlives this call in pictureQueue_ as a reference for later
  // blits.
  auto reservoir = std::make_shared<VIEW_RESERVOIR>();
  hr = GetInputView(shown.Get(), *reservoir);
  if (FAILED(hr)) return hr;
  // Read again because the conversions may have replaced the picture. The clone gives the
  // reservoir a format record of its own.
  hr = shown->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = format->Clone(reservoir->format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  BltAndPresent(reservoir, insetPixels, windowWidth, windowHeight);
  return S_OK;
} catch (...) {
  // The function is noexcept, so an exception from an allocation or a conversion has to become a
  // result code here; leaving the function would end the process.
  return platform::ResultOfCurrentException();
}

// Brings a picture to a colour space and size the display path can take, in a single conversion.
// It returns the input itself when nothing needs changing or when a step fails, so the result is
// not null for a non-null frame.
platform::ComPtr<IRovaVideoFrame> CDxgiRenderer::ConvertFrame(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoFrame> unchanged(frame);
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()))) return unchanged;
  const ColourFacts colour = ColourOf(format.Get());
  platform::ComPtr<IRovaVideoInfo> newFormat;
  // Prepares newFormat as a copy of the picture's format with another layout and colour
  // description. If a part cannot be made newFormat goes back to null, which below means that no
  // colour change is wanted.
  const auto describe = [&](UINT fourCC, INT primaries, INT transfer, INT matrix) {
    platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
    if (FAILED(format->Clone(newFormat.ReleaseAndGetAddressOf())) ||
        FAILED(CRovaVideoColorDescriptionInfo::Create(description.ReleaseAndGetAddressOf()))) {
      newFormat = nullptr;
      return;
    }
    description->SetColorPrimaries(primaries);
    description->SetTransferCharacteristics(transfer);
    description->SetMatrixCoefficients(matrix);
    (void)newFormat->SetFourCC(fourCC);  // NV12 or P010, both in the table.
    newFormat->SetColorDescriptionInfo(description.Get());
  };
  // Only BT.2020 pictures change colours. On an SDR display they become NV12 in BT.709; on an HDR
  // display an HLG picture, transfer 18, becomes P010 with PQ, transfer 16, and one already in PQ
  // stays as it is.
  if (colour.primaries == kPrimariesBt2020) {
    if (!hdr_)
      describe(VideoFourCC_NV12, kPrimariesBt709, kPrimariesBt709, kPrimariesBt709);
    else if (colour.transfer != kTransferPq)
      describe(VideoFourCC_P010, kPrimariesBt2020, kTransferPq, kPrimariesBt2020);
  }
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  if (width > kSizeBound || height > kSizeBound) {
    // A format prepared by the colour step is kept and only gets the new size, so both changes
    // happen in one conversion.
    if (!newFormat && FAILED(format->Clone(newFormat.ReleaseAndGetAddressOf()))) return unchanged;
    const SIZE fitted = HalveToFit(width, height, kSizeBound, kSizeBound);
    newFormat->SetSize(RovaMakePair(static_cast<UINT>(fitted.cx), static_cast<UINT>(fitted.cy)));
  }
  if (!newFormat) return unchanged;
  platform::ComPtr<IRovaVideoFrame> converted;
  if (FAILED(ConvertIntoFormat({converter_.get(), bridge_.Callbacks(), log_}, frame, newFormat.Get(), log_.Get(),
                               converted.ReleaseAndGetAddressOf())) ||
      !converted)
    return unchanged;
  return converted;
}

// The upload knows four layouts; a system-memory picture of another FourCC
// would be read as NV12 and past its buffer, so it becomes NV12 first.
HRESULT CDxgiRenderer::ToUploadableFormat(platform::ComPtr<IRovaVideoFrame>& frame) {
  // A texture frame is not uploaded, so its FourCC does not matter here.
  if (frame->GetMemoryKind() != RovaVideoMemoryKind_System) return S_OK;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (IsUploadable(format->GetFourCC())) return S_OK;
  platform::ComPtr<IRovaVideoInfo> nv12;
  platform::ComPtr<IRovaVideoFrame> converted;
  hr = format->Clone(nv12.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = nv12->SetFourCC(VideoFourCC_NV12);
  if (SUCCEEDED(hr))
    hr = ConvertIntoFormat({converter_.get(), bridge_.Callbacks(), log_}, frame.Get(), nv12.Get(), log_.Get(),
                           converted.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !converted) {
    log_.Error(L"cannot convert the frame into NV12 : %08x", hr);
    // The same code is returned whatever went wrong, with the cause only in the log; the caller's
    // frame pointer has not been touched.
    return E_NOTIMPL;
  }
  frame = std::move(converted);
  return S_OK;
}

// Fills the reservoir's texture and then its view. Both the memory kind and the interface must say
// texture; a frame for which only one of them does ends as unsupported.
HRESULT CDxgiRenderer::GetInputView(IRovaVideoFrame* frame, VIEW_RESERVOIR& reservoir) {
  const INT kind = frame->GetMemoryKind();
  HRESULT hr;
  if (kind == RovaVideoMemoryKind_System) {
    hr = UploadSystemMemoryFrame(frame, reservoir);
  } else if (const auto textureFrame = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
             kind == RovaVideoMemoryKind_D3D11Texture && textureFrame) {
    platform::ComPtr<ID3D11Texture2D> texture;
    hr = textureFrame->GetTexture(texture.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && !texture) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = CopyTexture(texture.Get(), reservoir);
  } else {
    log_.Error(L"Unsupported video frame type : %d", kind);
    return E_NOTIMPL;
  }
  if (FAILED(hr)) return hr;
  return MakeInputView(reservoir);
}

HRESULT CDxgiRenderer::UploadSystemMemoryFrame(IRovaVideoFrame* frame, VIEW_RESERVOIR& reservoir) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!memory) return E_NOINTERFACE;
  const DXGI_FORMAT textureFormat = TextureFormatOf(format->GetFourCC());
  // Rounded down to even, since 4:2:0 textures need even sides: 1921 becomes 1920. A side of 1
  // becomes 0 and is refused below.
  const auto width = static_cast<UINT>(format->GetWidth() / 2 * 2);
  const auto height = static_cast<UINT>(format->GetHeight() / 2 * 2);
  INT pitch = 0;
  // Read only: a buffer the frame shares with its decoder stays shared.
  const BYTE* buffer = GetRovaReadablePixels(memory.Get());
  // The pitch of the first plane serves for the whole picture, because the upload reads the chroma
  // rows directly below the luma rows at the same pitch. NV12 of 1920x1080 with a pitch of 2048
  // thus needs 1620 * 2048 = 3317760 bytes.
  hr = memory->GetPlaneLayout(0, nullptr, &pitch, nullptr);
  if (FAILED(hr)) return hr;
  // The whole upload must lie inside the frame's buffer.
  if (!buffer || width == 0 || height == 0 || pitch <= 0 || UploadRowBytes(textureFormat, width) > UINT64(pitch) ||
      UploadRows(textureFormat, height) * UINT64(pitch) > UINT64(std::max(memory->GetBufferSize(), 0)))
    return E_FAIL;
  const D3D11_SUBRESOURCE_DATA initialData{buffer, static_cast<UINT>(pitch), 0};

  if (nvidiaAdapter_) {
    // A staging texture cannot be bound to the video processor, so it only carries the pixels;
    // CopyTexture moves them on into a default texture, reusing a cached one where it can.
    const D3D11_TEXTURE2D_DESC staging{
        width, height, 1, 1, textureFormat, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, 0};
    platform::ComPtr<ID3D11Texture2D> stagingTexture;
    hr = device_->CreateTexture2D(&staging, &initialData, stagingTexture.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return CopyTexture(stagingTexture.Get(), reservoir);
  }
  const D3D11_TEXTURE2D_DESC wanted{
      width, height, 1, 1, textureFormat, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
  // A device that can reads the frame where it lies, for as long as the
  // picture is shown or serves as a reference: whoever hands a frame in
  // leaves it as it is while the renderer holds it.
  if (borrowing_) {
    // The flag keeps this texture apart from the caches: MakeInputView builds a new view for it,
    // and RetireOldestPicture drops it instead of storing it.
    reservoir.borrowed = true;
    return borrowing_->BorrowTexture(wanted, initialData, frame, reservoir.texture.ReleaseAndGetAddressOf());
  }
  // CreateTexture2D copies the initial data before it returns, so on this path the texture does
  // not depend on the frame's buffer afterwards.
  return device_->CreateTexture2D(&wanted, &initialData, reservoir.texture.ReleaseAndGetAddressOf());
}

// Gives the reservoir a texture of its own, so the queue can hold the picture without holding on
// to the source. Only format, size and similar traits come from the source; usage and bind flags
// are those the video processor and the cache lookup expect.
HRESULT CDxgiRenderer::CopyTexture(ID3D11Texture2D* source, VIEW_RESERVOIR& reservoir) {
  D3D11_TEXTURE2D_DESC wanted{};
  source->GetDesc(&wanted);
  wanted.MipLevels = 1;
  wanted.ArraySize = 1;
  wanted.SampleDesc = {1, 0};
  wanted.Usage = D3D11_USAGE_DEFAULT;
  wanted.BindFlags = D3D11_BIND_RENDER_TARGET;
  wanted.CPUAccessFlags = 0;
  reservoir.texture = TakeCachedTexture(wanted);
  if (!reservoir.texture) {
    const HRESULT hr = device_->CreateTexture2D(&wanted, nullptr, reservoir.texture.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
  }
  immediateContext_->CopyResource(reservoir.texture.Get(), source);
  return S_OK;
}

// The match is moved out of the cache, so a texture is either free in the cache or in use by one
// picture, not both. Null means that the caller has to create one.
platform::ComPtr<ID3D11Texture2D> CDxgiRenderer::TakeCachedTexture(const D3D11_TEXTURE2D_DESC& wanted) {
  for (auto cached = textureCache_.begin(); cached != textureCache_.end(); ++cached) {
    D3D11_TEXTURE2D_DESC desc{};
    (*cached)->GetDesc(&desc);
    if (SameShape(desc, wanted) && desc.Usage == wanted.Usage && desc.BindFlags == wanted.BindFlags) {
      platform::ComPtr<ID3D11Texture2D> texture = std::move(*cached);
      textureCache_.erase(cached);
      return texture;
    }
  }
  return nullptr;
}

HRESULT CDxgiRenderer::MakeInputView(VIEW_RESERVOIR& reservoir) {
  D3D11_TEXTURE2D_DESC desc{};
  reservoir.texture->GetDesc(&desc);
  // A cached view belongs to a cached texture.
  for (auto cached = viewCache_.begin(); !reservoir.borrowed && cached != viewCache_.end(); ++cached) {
    if (SameShape((*cached)->desc, desc)) {
      reservoir.inputView = std::move((*cached)->inputView);
      viewCache_.erase(cached);
      return S_OK;
    }
  }
  // The zeros select the texture's own format, mip level 0 and array slice 0.
  const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC viewDesc{0, D3D11_VPIV_DIMENSION_TEXTURE2D, 0, 0};
  return videoDevice_->CreateVideoProcessorInputView(reservoir.texture.Get(), enumerator_.Get(), &viewDesc,
                                                     reservoir.inputView.ReleaseAndGetAddressOf());
}

// Draws one picture and hands it to the queue. Stream state has to be set before the blit, since
// the processor keeps it between calls and the previous picture may have had another field order,
// shape or colour space.
void CDxgiRenderer::BltAndPresent(const std::shared_ptr<VIEW_RESERVOIR>& reservoir, UINT insetPixels, INT64 width,
                                  INT64 height) {
  const INT fieldOrder = reservoir->format->GetFieldOrder();
  const bool progressive =
      GetDeinterlaceMode() == kNoDeinterlacing || (fieldOrder != kTopFieldFirst && fieldOrder != kBottomFieldFirst);
  SetStreamState(*reservoir, progressive, fieldOrder, insetPixels, width, height);
  // A blit that drew nothing (S_FALSE: only references so far) is not
  // presented either, so no stale back buffer reaches the window.
  if (progressive) {
    if (Blt(*reservoir, 0, 0) == S_OK) {
      if (const HRESULT presented = Present(); FAILED(presented))
        log_.Error(L"Present1() failed : %08x, device removed reason : %08x", presented,
                   device_->GetDeviceRemovedReason());
    }
  } else {
    // An interlaced picture is blitted and presented twice, once for each of its two fields. If
    // the first fails or draws nothing, the second is skipped.
    for (UINT outputIndex = 0; outputIndex < 2; ++outputIndex)
      if (Blt(*reservoir, outputIndex, static_cast<UINT>(frameCounter_)) != S_OK || FAILED(Present())) break;
    // Advances once per interlaced picture, not per field, so both blits of a picture carry the
    // same number.
    ++frameCounter_;
  }
  // Must come last: Blt adds the current picture to the references itself, so queuing it earlier
  // would list it twice. If the queue has room for no references, the picture is retired at once
  // and its view and texture have left the reservoir.
  Enqueue(reservoir);
}

void CDxgiRenderer::SetStreamState(const VIEW_RESERVOIR& reservoir, bool progressive, INT fieldOrder, UINT insetPixels,
                                   INT64 width, INT64 height) {
  IRovaVideoInfo* format = reservoir.format.Get();
  ID3D11VideoProcessor* processor = videoProcessor_.Get();
  videoContext_->VideoProcessorSetStreamFrameFormat(processor, 0,
                                                    progressive ? D3D11_VIDEO_FRAME_FORMAT_PROGRESSIVE
                                                    : fieldOrder == kTopFieldFirst
                                                        ? D3D11_VIDEO_FRAME_FORMAT_INTERLACED_TOP_FIELD_FIRST
                                                        : D3D11_VIDEO_FRAME_FORMAT_INTERLACED_BOTTOM_FIELD_FIRST);
  // Uses the same rounding to even as the upload, so the rectangle does not reach past an uploaded
  // texture.
  const RECT source = SourceRectFor3D(Get3DMode(), format->GetWidth() / 2 * 2, format->GetHeight() / 2 * 2);
  videoContext_->VideoProcessorSetStreamSourceRect(processor, 0, TRUE, &source);

  DXGI_SWAP_CHAIN_DESC1 buffers{};
  swapChain_->GetDesc1(&buffers);
  const INT rotation = RotationOf(GetRotation());
  // Takes both the back buffer and the window size, because the finished buffer is stretched to
  // the window afterwards and the rectangle has to allow for that.
  const RECT destination = DestinationRect(
      {buffers.Width, buffers.Height,
       AspectPairOf(GetAspectMode(), format->GetDisplayAspectRatio(), format->GetWidth(), format->GetHeight()),
       rotation, width, height, insetPixels});
  videoContext_->VideoProcessorSetStreamDestRect(processor, 0, TRUE, &destination);
  const RECT target{0, 0, static_cast<LONG>(buffers.Width), static_cast<LONG>(buffers.Height)};
  // The target is the whole back buffer, so the area outside the destination rectangle is filled
  // with the background colour, opaque black, instead of keeping old pixels.
  videoContext_->VideoProcessorSetOutputTargetRect(processor, TRUE, &target);
  const D3D11_VIDEO_COLOR black{{0.0f, 0.0f, 0.0f, 1.0f}};
  // FALSE says that the colour is given as RGB, not YCbCr.
  videoContext_->VideoProcessorSetOutputBackgroundColor(processor, FALSE, &black);
  SetColourSpaces(format);
  if (const auto context1 = platform::QueryAs<ID3D11VideoContext1>(videoContext_.Get()))
    context1->VideoProcessorSetStreamRotation(processor, 0, rotation != 0, ProcessorRotation(rotation));
}

// An SDR display gets the stream's colour space too: without it the
// processor would read every picture as limited-range video whatever its
// range and matrix. Output colour space, swap chain and metadata stay
// untouched there.
void CDxgiRenderer::SetColourSpaces(IRovaVideoInfo* format) {
  const ColourFacts colour = ColourOf(format);
  ID3D11VideoProcessor* processor = videoProcessor_.Get();
  const bool bt2020 = colour.primaries == kPrimariesBt2020;
  // Depends on the picture, not just the display: on an HDR display BT.2020 pictures go out as PQ
  // and others as BT.709 with gamma 2.2, so the choice is made anew for each picture.
  const DXGI_COLOR_SPACE_TYPE output =
      bt2020 ? DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 : DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
  if (const auto context1 = platform::QueryAs<ID3D11VideoContext1>(videoContext_.Get())) {
    context1->VideoProcessorSetStreamColorSpace1(processor, 0, StreamColourSpace(colour, hlgConversionSupported_));
    if (hdr_) {
      context1->VideoProcessorSetOutputColorSpace1(processor, output);
      context1->VideoProcessorSetOutputShaderUsage(processor, TRUE);
    }
  } else {
    const D3D11_VIDEO_PROCESSOR_COLOR_SPACE stream = LegacyStreamColourSpace(colour);
    videoContext_->VideoProcessorSetStreamColorSpace(processor, 0, &stream);
    if (hdr_) {
      D3D11_VIDEO_PROCESSOR_COLOR_SPACE outputSpace{};
      outputSpace.YCbCr_Matrix = 1;
      outputSpace.YCbCr_xvYCC = 1;
      videoContext_->VideoProcessorSetOutputColorSpace(processor, &outputSpace);
    }
  }
  if (!hdr_) return;
  if (const auto swapChain3 = platform::QueryAs<IDXGISwapChain3>(swapChain_.Get())) {
    // A refusal is logged and the picture is still shown; the metadata below is treated the same
    // way.
    if (const HRESULT hr = swapChain3->SetColorSpace1(output); FAILED(hr))
      log_.Warn(L"SetColorSpace1() failed : %08x", hr);
  }
  if (const auto swapChain4 = platform::QueryAs<IDXGISwapChain4>(swapChain_.Get())) {
    DXGI_HDR_METADATA_HDR10 metadata{};
    // Index 0 is the x and index 1 the y coordinate of each chromaticity.
    for (int k = 0; k < 2; ++k) {
      metadata.RedPrimary[k] = Chromaticity(outputDesc_->RedPrimary[k]);
      metadata.GreenPrimary[k] = Chromaticity(outputDesc_->GreenPrimary[k]);
      metadata.BluePrimary[k] = Chromaticity(outputDesc_->BluePrimary[k]);
      metadata.WhitePoint[k] = Chromaticity(outputDesc_->WhitePoint[k]);
    }
    metadata.MaxMasteringLuminance = 2000000;
    metadata.MinMasteringLuminance = 10;
    metadata.MaxContentLightLevel = 2000;
    metadata.MaxFrameAverageLightLevel = 500;
    if (const HRESULT hr = swapChain4->SetHDRMetaData(DXGI_HDR_METADATA_TYPE_HDR10, sizeof(metadata), &metadata);
        FAILED(hr))
      log_.Warn(L"SetHDRMetaData() failed : %08x", hr);
  }
}

// Blits one output picture. In a reference mode the queue, oldest first, plus the current picture
// is split into past, shown and future, so the shown picture can be an earlier one. Elsewhere, and
// while the queue is empty, the current picture is shown by itself.
HRESULT CDxgiRenderer::Blt(const VIEW_RESERVOIR& reservoir, UINT outputIndex, UINT frameNumber) {
  std::vector<ID3D11VideoProcessorInputView*> sequence;
  if (IsReferenceCode(GetDeinterlaceMode())) {
    D3D11_TEXTURE2D_DESC current{};
    reservoir.texture->GetDesc(&current);
    for (const auto& queued : pictureQueue_) {
      D3D11_TEXTURE2D_DESC desc{};
      queued->texture->GetDesc(&desc);
      // A picture of another size cannot serve as a reference.
      if (desc.Width != current.Width || desc.Height != current.Height) {
        // One picture of another size discards the whole list, so after a change of size the
        // current picture is drawn alone until the old ones have left the queue.
        sequence.clear();
        break;
      }
      sequence.push_back(queued->inputView.Get());
    }
  }
  std::vector<ID3D11VideoProcessorInputView*> past;
  std::vector<ID3D11VideoProcessorInputView*> future;
  ID3D11VideoProcessorInputView* shown = reservoir.inputView.Get();
  if (!sequence.empty()) {
    sequence.push_back(shown);
    const std::size_t count = sequence.size();
    // Future pictures are taken first, from the newest end. With one past and one future frame and
    // two queued pictures, count is 3, futureCount 1, rest 2 and pastCount 1: picture 0 is past, 1
    // is shown and 2, the current one, is future.
    const std::size_t futureCount = std::min<std::size_t>(count, rateConversionCaps_.FutureFrames);
    const std::size_t rest = count - futureCount;
    const std::size_t currentCount = std::min<std::size_t>(rest, 1);
    const std::size_t pastCount = std::min<std::size_t>(rest - currentCount, rateConversionCaps_.PastFrames);
    // No picture left to show: this frame only fills the references.
    if (currentCount == 0) return S_FALSE;
    past.assign(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(pastCount));
    // The index stays in range because currentCount is 1 here, so the list holds at least
    // pastCount + 1 + futureCount entries.
    shown = sequence[pastCount];
    const auto futureStart = sequence.begin() + static_cast<std::ptrdiff_t>(pastCount + 1);
    future.assign(futureStart, futureStart + static_cast<std::ptrdiff_t>(futureCount));
  }
  D3D11_VIDEO_PROCESSOR_STREAM stream{};
  stream.Enable = TRUE;
  stream.OutputIndex = outputIndex;
  stream.InputFrameOrField = frameNumber;
  stream.PastFrames = static_cast<UINT>(past.size());
  stream.FutureFrames = static_cast<UINT>(future.size());
  // The arrays are only borrowed for the blit; past and future live until it has returned.
  stream.ppPastSurfaces = past.empty() ? nullptr : past.data();
  stream.ppFutureSurfaces = future.empty() ? nullptr : future.data();
  stream.pInputSurface = shown;
  return videoContext_->VideoProcessorBlt(videoProcessor_.Get(), outputView_.Get(), frameNumber, 1, &stream);
}

HRESULT CDxgiRenderer::Present() {
  const DXGI_PRESENT_PARAMETERS parameters{};
  // An interval of 1 waits for the vertical blank, 0 presents without waiting.
  return swapChain_->Present1(vsync_ ? 1 : 0, 0, &parameters);
}

void CDxgiRenderer::Enqueue(std::shared_ptr<VIEW_RESERVOIR> reservoir) {
  // The queue keeps as many pictures as the processor can use beside the current one. With one
  // past and one future frame it holds two, so the sequence in Blt has at most three entries.
  pictureQueue_.push_back(std::move(reservoir));
  while (pictureQueue_.size() > std::size_t{rateConversionCaps_.PastFrames} + rateConversionCaps_.FutureFrames)
    RetireOldestPicture();
}

// Expects a queue that is not empty, which the size test in Enqueue ensures.
void CDxgiRenderer::RetireOldestPicture() {
  std::shared_ptr<VIEW_RESERVOIR> oldest = std::move(pictureQueue_.front());
  pictureQueue_.pop_front();
  // A borrowed texture goes with its frame.
  if (oldest->borrowed) return;
  // The description is stored beside the view so that MakeInputView can compare shapes without
  // asking a texture.
  auto view = std::make_shared<INPUTVIEW_DESC>();
  oldest->texture->GetDesc(&view->desc);
  view->inputView = std::move(oldest->inputView);
  viewCache_.push_back(std::move(view));
  // View and texture are added together and both caches have the same limit, after which the
  // oldest entries are released; this bounds the video memory held for reuse.
  textureCache_.push_back(std::move(oldest->texture));
  while (viewCache_.size() > kCacheSize) viewCache_.pop_front();
  while (textureCache_.size() > kCacheSize) textureCache_.pop_front();
}
