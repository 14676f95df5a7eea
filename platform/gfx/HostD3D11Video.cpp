/*
 * Emulates the Direct3D 11 video processor in software, for textures that expose their memory. The
 * video device makes enumerators, processors and views; the stateless video context writes
 * settings into a processor under its lock, and a blit works from a snapshot of them. Blit either
 * draws straight into the target texture or, for a plain progressive picture filling a buffer
 * shown in a window, hands the screen one drawing at the shown size and another for the exact
 * buffer pixels. InstallHostVideo registers the factory through which devices and contexts offer
 * these interfaces.
 */
#include "platform/gfx/HostD3D11Video.h"

#include <libyuv/rotate_argb.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11Video.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/HostScreenPicture.h"
#include "platform/gfx/HostTexture2D.h"
#include "platform/gfx/HostVideoHook.h"
#include "platform/gfx/ScreenPicture.h"

namespace platform::gfx {
namespace {

constexpr UINT kArgbBytes = 4;
constexpr UINT kFirstHighDefinitionRows = 720;
// Largest difference of a colour byte between a picture and its reference
// that still counts as no motion.
constexpr int kStillThreshold = 12;
// Images kept for the window: the one it shows, the one waiting for it and
// one or two beyond.
constexpr std::size_t kScreenImages = 4;

ComPtr<IHostTextureMemory> TextureMemoryOf(IUnknown* resource) {
  ComPtr<IHostTextureMemory> memory;
  // A resource of another kind leaves memory null.
  if (resource) (void)resource->QueryInterface(IID_IHostTextureMemory, memory.ReleaseAndGetVoidAddress());
  return memory;
}

template <typename View>
ComPtr<IHostTextureMemory> ViewMemory(View* view) {
  // The view's reference to its resource lives just for this call; the returned memory interface
  // holds the texture by itself. A null view gives null, which callers treat as unusable input or
  // as an absent reference.
  if (!view) return nullptr;
  ComPtr<ID3D11Resource> resource;
  view->GetResource(resource.ReleaseAndGetAddressOf());
  return TextureMemoryOf(resource.Get());
}

// Serves both as a mapping and as the test for a readable input format, where nullopt means
// unsupported. Ten-bit RGB maps to the 8-bit format because InputPicture widens such a texture
// before anyone reads it.
std::optional<D3DFORMAT> SurfaceFormatOf(DXGI_FORMAT format) {
  switch (format) {
    case DXGI_FORMAT_NV12:
      return D3DFMT_NV12;
    case DXGI_FORMAT_P010:
      return D3DFMT_P010;
    case DXGI_FORMAT_YUY2:
      return D3DFMT_YUY2;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_R10G10B10A2_UNORM:
      return D3DFMT_A8R8G8B8;
    default:
      return std::nullopt;
  }
}

bool IsOutputFormat(DXGI_FORMAT format) {
  return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_R10G10B10A2_UNORM;
}

// 32-bit BGRA memory of width x height.
struct ArgbPicture {
  // Rows are packed without padding: 1920 x 1080 gives a pitch of 7680 and 8294400 bytes. The
  // member order matters, as pixels takes its length from layout, which must be initialised first.
  ArgbPicture(UINT width, UINT height)
      : layout{D3DFMT_A8R8G8B8,
               width,
               height,
               static_cast<INT>(width * kArgbBytes),
               0,
               std::size_t{width} * height * kArgbBytes},
        pixels(layout.size) {}
  // The view points into pixels without owning them, so the picture must outlive it.
  SurfaceView View() { return {pixels.data(), layout}; }

  HostSurfaceLayout layout;
  std::vector<BYTE> pixels;
};

// The mask lets callers pass a shifted pixel with higher channels still attached. Dropping two
// bits takes 1023 to 255 and 514 to 128.
BYTE From10Bits(UINT value) { return static_cast<BYTE>((value & 0x3ff) >> 2); }
// Repeats the top two bits at the bottom so that the full range is reached: 255 becomes 1020 | 3 =
// 1023, and 128 becomes 512 | 2 = 514. From10Bits gives back the same byte in both cases.
UINT To10Bits(BYTE value) { return (UINT{value} << 2) | (UINT{value} >> 6); }

void Unpack10(const BYTE* data, const HostTextureLayout& layout, UINT width, UINT height, BYTE* to, INT toPitch) {
  for (UINT y = 0; y < height; ++y) {
    const BYTE* row = data + std::size_t{y} * layout.rowPitch;
    BYTE* out = to + std::ptrdiff_t{y} * toPitch;
    for (UINT x = 0; x < width; ++x) {
      UINT pixel;
      // Copied through memcpy, since row is a byte pointer and need not satisfy UINT alignment or
      // aliasing rules.
      std::memcpy(&pixel, row + std::size_t{x} * 4, 4);
      // The packed pixel holds red in its lowest ten bits and blue from bit 20, while BGRA memory
      // starts with blue, so the channels are taken in reverse.
      out[x * 4 + 0] = From10Bits(pixel >> 20);
      out[x * 4 + 1] = From10Bits(pixel >> 10);
      out[x * 4 + 2] = From10Bits(pixel);
      // The two alpha bits spread over the byte range in steps of 85: 0, 85, 170, 255.
      out[x * 4 + 3] = static_cast<BYTE>((pixel >> 30) * 85);
    }
  }
}

void Pack10(const BYTE* from, INT fromPitch, UINT width, UINT height, BYTE* data, const HostTextureLayout& layout) {
  for (UINT y = 0; y < height; ++y) {
    const BYTE* in = from + std::ptrdiff_t{y} * fromPitch;
    BYTE* row = data + std::size_t{y} * layout.rowPitch;
    for (UINT x = 0; x < width; ++x) {
      // The inverse of Unpack10: byte 2, red, goes to the low bits and byte 0, blue, to bit 20.
      // Alpha is divided by 85 before the shift, so 255 becomes 3 and 84 becomes 0.
      const UINT pixel = To10Bits(in[x * 4 + 2]) | (To10Bits(in[x * 4 + 1]) << 10) | (To10Bits(in[x * 4]) << 20) |
                         (UINT{in[x * 4 + 3]} / 85 << 30);
      std::memcpy(row + std::size_t{x} * 4, &pixel, 4);
    }
  }
}

// The pixels of a picture kept for a back buffer that may still be read.
struct KeptPicture {
  // Guards pixels, which the texture's keep callback fills and the exact drawing reads, possibly
  // on different threads. An empty vector means nothing was handed over yet.
  std::mutex lock;
  std::vector<BYTE> pixels;
};

// A texture's pixels as the picture operations see them; a 10-bit RGB
// texture is widened into 8-bit BGRA first.
class InputPicture {
 public:
  // The format must have passed SurfaceFormatOf, as the optional is dereferenced unchecked. Blit
  // tests its input, and DrawPicture accepts a reference only if its format equals the input's.
  explicit InputPicture(IHostTextureMemory& memory) : memory_(memory), desc_(memory.Desc()) {
    const D3D11_TEXTURE2D_DESC& desc = desc_;
    const HostTextureLayout& texture = memory.Layout();
    const D3DFORMAT format = *SurfaceFormatOf(desc.Format);
    // The chroma plane of NV12 and P010 follows the full luma plane, so it starts rowPitch *
    // Height bytes in: a pitch of 1920 and 1080 rows put it at 2073600. Other formats have a
    // single plane and pass 0.
    const bool planar = format == D3DFMT_NV12 || format == D3DFMT_P010;
    layout_ = {format,
               desc.Width,
               desc.Height,
               static_cast<INT>(texture.rowPitch),
               planar ? static_cast<INT>(texture.rowPitch * desc.Height) : 0,
               static_cast<std::size_t>(texture.Size())};
    data_ = memory.Data();
    if (desc.Format == DXGI_FORMAT_R10G10B10A2_UNORM) {
      widened_.emplace(desc.Width, desc.Height);
      Unpack10(data_, texture, desc.Width, desc.Height, widened_->pixels.data(), widened_->layout.pitch);
    }
  }

  // For every format but 10-bit RGB this is the texture's own memory, not a copy. DrawForScreen
  // relies on that when it keeps the pointer alive by holding the texture.
  SurfaceView View() { return widened_ ? widened_->View() : SurfaceView{data_, layout_}; }
  // Also true of a 10-bit RGB texture, whose layout was given the 8-bit format.
  bool IsRgb() const { return layout_.format == D3DFMT_A8R8G8B8; }
  const D3D11_TEXTURE2D_DESC& Desc() const { return desc_; }
  IHostTextureMemory& Memory() const { return memory_; }

 private:
  IHostTextureMemory& memory_;
  const D3D11_TEXTURE2D_DESC desc_;
  HostSurfaceLayout layout_{};
  BYTE* data_ = nullptr;
  std::optional<ArgbPicture> widened_;
};

// The settings of one processor, made to be copied whole so that a blit sees a consistent set. A
// rectangle counts only while its flag is set. The defaults describe an upright, progressive
// picture over opaque black.
struct ProcessorState {
  bool targetRectSet = false;
  RECT targetRect{};
  D3D11_VIDEO_COLOR_RGBA background{0, 0, 0, 1};
  DXGI_COLOR_SPACE_TYPE outputColorSpace = DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
  D3D11_VIDEO_FRAME_FORMAT frameFormat = D3D11_VIDEO_FRAME_FORMAT_PROGRESSIVE;
  // Empty until a colour space is set; MeaningOf then chooses by picture height.
  std::optional<DXGI_COLOR_SPACE_TYPE> streamColorSpace;
  bool sourceRectSet = false;
  RECT sourceRect{};
  bool destRectSet = false;
  RECT destRect{};
  D3D11_VIDEO_PROCESSOR_ROTATION rotation = D3D11_VIDEO_PROCESSOR_ROTATION_IDENTITY;
};

// Translates the older colour space description, so that both setters fill the same field and the
// later call wins. Any nominal range other than 0_255, the undefined one included, counts as
// studio range.
DXGI_COLOR_SPACE_TYPE FromLegacy(const D3D11_VIDEO_PROCESSOR_COLOR_SPACE& space) noexcept {
  const bool full = space.Nominal_Range == D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE_0_255;
  if (space.YCbCr_Matrix == 0)
    return full ? DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P601 : DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P601;
  return full ? DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P709 : DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709;
}

// Each picture is converted with its colour space's matrix and range; the
// transfer is not applied: PQ and HLG pictures get no tone mapping.
YuvMeaning MeaningOf(const std::optional<DXGI_COLOR_SPACE_TYPE>& space, UINT height) {
  // Without a stated colour space the height decides, always with studio range: 720 rows are read
  // as BT.709, 576 rows as BT.601.
  if (!space) return {height >= kFirstHighDefinitionRows ? YuvMatrix::Bt709 : YuvMatrix::Bt601, false};
  switch (*space) {
    case DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P601:
      return {YuvMatrix::Bt601, false};
    case DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P601:
      return {YuvMatrix::Bt601, true};
    case DXGI_COLOR_SPACE_YCBCR_FULL_G22_NONE_P709_X601:
    case DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P709:
      return {YuvMatrix::Bt709, true};
    case DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P2020:
    case DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020:
    case DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_TOPLEFT_P2020:
    case DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_TOPLEFT_P2020:
    case DXGI_COLOR_SPACE_YCBCR_STUDIO_GHLG_TOPLEFT_P2020:
      return {YuvMatrix::Bt2020, false};
    case DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P2020:
    case DXGI_COLOR_SPACE_YCBCR_FULL_GHLG_TOPLEFT_P2020:
      return {YuvMatrix::Bt2020, true};
    default:
      // Takes in studio-range BT.709, which has no case of its own, and every value not listed
      // above.
      return {YuvMatrix::Bt709, false};
  }
}

D3DCOLOR ColourOf(const D3D11_VIDEO_COLOR_RGBA& colour) {
  // Clamping first keeps an out-of-range component from spilling into its neighbour when shifted.
  // Rounding takes 0.5 to 127.5 and then 128; the default background becomes 0xff000000.
  const auto byte = [](float value) {
    return static_cast<D3DCOLOR>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  return byte(colour.A) << 24 | byte(colour.R) << 16 | byte(colour.G) << 8 | byte(colour.B);
}

// Shrinks rect to the common area and reports whether any is left. Rectangles that merely touch
// have none. rect is overwritten even on false, so a caller must not go on using it as a valid
// rectangle.
[[nodiscard]] bool Intersect(RECT& rect, const RECT& bounds) {
  rect.left = std::max(rect.left, bounds.left);
  rect.top = std::max(rect.top, bounds.top);
  rect.right = std::min(rect.right, bounds.right);
  rect.bottom = std::min(rect.bottom, bounds.bottom);
  return rect.right > rect.left && rect.bottom > rect.top;
}

// A cheap mark of a picture for the journal; a missing texture or missing memory gives 0.
BYTE FirstByte(IHostTextureMemory* memory) { return memory && memory->Data() ? memory->Data()[0] : 0; }

// source of picture into targetRect of an RGB target, on the chroma grid.
[[nodiscard]] HRESULT ConvertRegion(ConverterCache& cache, const PictureView& picture, RECT source,
                                    const YuvMeaning& meaning, const SurfaceView& target, RECT targetRect) {
  // Clearing the lowest bit moves each edge down to an even coordinate, where a chroma sample
  // shared by two columns or rows begins. In a picture 1920 wide, a source from 3 to 101 becomes 2
  // to 100. Clamping comes first, so the edges stay inside the picture.
  source.left = std::clamp<LONG>(source.left, 0, picture.width) & ~1;
  source.right = std::clamp<LONG>(source.right, 0, picture.width) & ~1;
  source.top = std::clamp<LONG>(source.top, 0, picture.height) & ~1;
  source.bottom = std::clamp<LONG>(source.bottom, 0, picture.height) & ~1;
  // A source narrowed to nothing, such as a single column from 2 to 3, is a success that draws
  // nothing.
  if (source.right <= source.left || source.bottom <= source.top) return S_OK;
  return ConvertToRgb(cache, picture, source, meaning, target, targetRect);
}

// Where a blit puts the picture in its target: the part of the target it
// draws, the picture's rectangle there and the colour around it.
struct Placement {
  // The output target rectangle cut to the texture, or all zero if the two do not meet.
  RECT bounds;
  RECT destination;
  // False when the stream is disabled or nothing of it is visible. Then destination must not be
  // used and the whole of bounds gets the background.
  bool drawn;
  D3DCOLOR background;
};

// destination of a target width x height, scaled to shown.
RECT ScaledTo(const RECT& destination, UINT width, UINT height, SIZE shown) {
  // Rounds to the nearest pixel by adding half the divisor: 241 in a buffer 1920 wide, shown at
  // 1280, gives (308480 + 960) / 1920 = 161. The product is 64-bit so that large coordinates
  // cannot overflow. Edges are scaled rather than sizes, so rectangles sharing an edge still share
  // it afterwards.
  const auto scale = [](LONG value, LONG to, UINT from) {
    return static_cast<LONG>((std::int64_t{value} * to + from / 2) / from);
  };
  return {scale(destination.left, shown.cx, width), scale(destination.top, shown.cy, height),
          scale(destination.right, shown.cx, width), scale(destination.bottom, shown.cy, height)};
}

// Describes what processors made from it can do. The adapter's offer is fixed at construction, so
// the count it reports, the index check and the entries returned agree for its whole life.
class HostVideoProcessorEnumerator final : public ComObject<ID3D11VideoProcessorEnumerator1> {
 public:
  HostVideoProcessorEnumerator(const D3D11_VIDEO_PROCESSOR_CONTENT_DESC& desc, HostAdapterOffer offer)
      : desc_(desc), offer_(std::move(offer)) {}

  HRESULT GetVideoProcessorContentDesc(D3D11_VIDEO_PROCESSOR_CONTENT_DESC* desc) noexcept override {
    if (!desc) return E_INVALIDARG;
    *desc = desc_;
    return S_OK;
  }
  HRESULT GetVideoProcessorCaps(D3D11_VIDEO_PROCESSOR_CAPS* caps) noexcept override {
    if (!caps) return E_INVALIDARG;
    *caps = {};
    caps->RateConversionCapsCount = static_cast<UINT>(offer_.rateConversionCaps.size());
    // One stream matches the rest of the code: setters ignore any stream but 0, and
    // VideoProcessorBlt requires a stream count of 1.
    caps->MaxInputStreams = 1;
    caps->MaxStreamStates = 1;
    return S_OK;
  }
  HRESULT GetVideoProcessorRateConversionCaps(UINT index,
                                              D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS* caps) noexcept override {
    if (!caps || index >= offer_.rateConversionCaps.size()) return E_INVALIDARG;
    *caps = offer_.rateConversionCaps[index];
    return S_OK;
  }
  HRESULT CheckVideoProcessorFormatConversion(DXGI_FORMAT inputFormat, DXGI_COLOR_SPACE_TYPE, DXGI_FORMAT outputFormat,
                                              DXGI_COLOR_SPACE_TYPE inputSpace, BOOL* supported) noexcept override try {
    (void)inputSpace;
    if (!supported) return E_INVALIDARG;
    *supported = SurfaceFormatOf(inputFormat) && SurfaceFormatOf(outputFormat) && offer_.hlgConversion;
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  const HostAdapterOffer& Offer() const { return offer_; }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    // The older interface is a base of the one this class is built on, so its identifier is
    // answered here with the same object; others go to ComObject.
    if (iid == IID_ID3D11VideoProcessorEnumerator)
      return static_cast<ID3D11VideoProcessorEnumerator*>(static_cast<ID3D11VideoProcessorEnumerator1*>(this));
    return ComObject::FindInterface(iid);
  }

 private:
  const D3D11_VIDEO_PROCESSOR_CONTENT_DESC desc_;
  const HostAdapterOffer offer_;
};

// Holds the settings, the converters and the images reused for the window. The mutex covers state_
// alone: Update changes it and Blit copies it, and no drawing happens under the lock.
class HostVideoProcessor final : public ComObject<ID3D11VideoProcessor> {
 public:
  HostVideoProcessor(const D3D11_VIDEO_PROCESSOR_CONTENT_DESC& desc,
                     const D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS& caps)
      : desc_(desc), caps_(caps) {}

  void GetContentDesc(D3D11_VIDEO_PROCESSOR_CONTENT_DESC* desc) noexcept override {
    if (desc) *desc = desc_;
  }
  void GetRateConversionCaps(D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS* caps) noexcept override {
    if (caps) *caps = caps_;
  }

  // Runs change with the lock held, so it should do no more than assign fields; calling Update
  // again from inside it would deadlock on the non-recursive mutex.
  template <typename Change>
  void Update(Change&& change) noexcept {
    std::lock_guard lock(mutex_);
    change(state_);
  }

  HRESULT Blit(ID3D11VideoProcessorOutputView* view, UINT outputFrame, const D3D11_VIDEO_PROCESSOR_STREAM& stream);

 private:
  HRESULT DrawIntoTarget(IHostTextureMemory& target, const ProcessorState& state, InputPicture& input,
                         const RECT& source, const YuvMeaning& meaning, UINT outputIndex, IHostTextureMemory* reference,
                         const Placement& placement);
  HRESULT DrawForScreen(IHostScreenPicture& screen, SIZE shown, InputPicture& input, const RECT& source,
                        const YuvMeaning& meaning, const Placement& placement);
  // An image of the shown size that nothing holds any more, or a new one.
  QImage TakeScreenImage(SIZE shown);
  HRESULT DrawPicture(const ProcessorState& state, InputPicture& input, RECT source, const YuvMeaning& meaning,
                      UINT outputIndex, IHostTextureMemory* reference, const SurfaceView& region, RECT regionRect);

  const D3D11_VIDEO_PROCESSOR_CONTENT_DESC desc_;
  const D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS caps_;
  std::mutex mutex_;
  ProcessorState state_;
  // Each cache serves one kind of conversion: whole_ full pictures, field_ a single field,
  // referenceConverter_ the motion reference and shownConverter_ the image for the window. An
  // interlaced blit can use the first three in turn.
  ConverterCache whole_;
  ConverterCache field_;
  ConverterCache referenceConverter_;
  ConverterCache shownConverter_;
  // The images handed to the window, kept to be drawn into again once the
  // window has let go of them: fresh memory costs a page fault per page.
  std::vector<QImage> screenImages_;
};

QImage HostVideoProcessor::TakeScreenImage(SIZE shown) {
  for (auto kept = screenImages_.begin(); kept != screenImages_.end(); ++kept) {
    // QImage shares its pixels between copies, and isDetached is true once this is the last one.
    // An image that the window or a pending screen picture still holds fails the test and must not
    // be drawn over.
    if (kept->isDetached() && kept->width() == shown.cx && kept->height() == shown.cy) {
      // Moved out before the entry is erased, so the caller becomes sole owner and can write
      // without QImage making a copy of its own. The image rejoins the list only after it has been
      // drawn.
      QImage image = std::move(*kept);
      screenImages_.erase(kept);
      return image;
    }
  }
  return QImage(shown.cx, shown.cy, QImage::Format_RGB32);
}

// Checks the textures, takes a snapshot of the settings, works out the rectangles, then chooses
// between drawing for the screen and drawing into the texture. The journal gets an entry only if
// the drawing succeeded.
HRESULT HostVideoProcessor::Blit(ID3D11VideoProcessorOutputView* view, UINT outputFrame,
                                 const D3D11_VIDEO_PROCESSOR_STREAM& stream) {
  const ComPtr<IHostTextureMemory> target = ViewMemory(view);
  const ComPtr<IHostTextureMemory> input = ViewMemory(stream.pInputSurface);
  if (!target || !input || !IsOutputFormat(target->Desc().Format) || !SurfaceFormatOf(input->Desc().Format))
    return E_INVALIDARG;
  // A count without its array is refused here, because the loops below index the arrays by these
  // counts.
  if ((stream.PastFrames && !stream.ppPastSurfaces) || (stream.FutureFrames && !stream.ppFutureSurfaces))
    return E_INVALIDARG;
  ProcessorState state;
  {
    // Copied under the lock and used without it, so a setter called during the blit takes effect
    // from the next one.
    std::lock_guard lock(mutex_);
    state = state_;
  }
  std::vector<ComPtr<IHostTextureMemory>> past;
  std::vector<ComPtr<IHostTextureMemory>> future;
  // A null or foreign surface adds a null entry rather than being skipped, which keeps the
  // journal's positions equal to the caller's.
  for (UINT i = 0; i < stream.PastFrames; ++i) past.push_back(ViewMemory(stream.ppPastSurfaces[i]));
  for (UINT i = 0; i < stream.FutureFrames; ++i) future.push_back(ViewMemory(stream.ppFutureSurfaces[i]));

  const D3D11_TEXTURE2D_DESC& targetDesc = target->Desc();
  const UINT width = targetDesc.Width;
  const UINT height = targetDesc.Height;
  const bool tenBit = targetDesc.Format == DXGI_FORMAT_R10G10B10A2_UNORM;
  RECT bounds{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // Intersect leaves an unusable rectangle when nothing is common, so it is replaced by an empty
  // one.
  if (state.targetRectSet && !Intersect(bounds, state.targetRect)) bounds = {};
  // Without a destination rectangle the picture fills the permitted part of the target.
  RECT destination = state.destRectSet ? state.destRect : bounds;
  InputPicture picture(*input.Get());
  const D3D11_TEXTURE2D_DESC& inputDesc = input->Desc();
  RECT source = state.sourceRectSet
                    ? state.sourceRect
                    : RECT{0, 0, static_cast<LONG>(inputDesc.Width), static_cast<LONG>(inputDesc.Height)};
  RECT available{0, 0, static_cast<LONG>(inputDesc.Width), static_cast<LONG>(inputDesc.Height)};
  // The order matters: destination is cut to bounds here, and both drawing routes rely on it lying
  // inside the target. available serves just to test that the source touches the picture; source
  // itself is clamped later, in ConvertRegion.
  const bool drawn = stream.Enable && Intersect(destination, bounds) && Intersect(available, source);
  const D3DCOLOR background = ColourOf(state.background);
  const YuvMeaning meaning = MeaningOf(state.streamColorSpace, inputDesc.Height);
  // The comparison picture for deinterlacing: the last past surface if there are any, otherwise
  // the first future one. It may be null, and then the field is shown without motion detection.
  IHostTextureMemory* reference = !past.empty() ? past.back().Get() : !future.empty() ? future.front().Get() : nullptr;
  // A window that shows the buffer no larger than it is gets the picture
  // drawn for the screen at the size shown when it is all the buffer holds.
  const ComPtr<IHostScreenPicture> screen = QueryAs<IHostScreenPicture>(target.Get());
  // Empty if the target offers no screen interface, is 10-bit or reports no size, and each of
  // these leads to DrawIntoTarget.
  const std::optional<SIZE> shown = screen && !tenBit ? screen->ShownSize() : std::nullopt;
  const bool planar = inputDesc.Format == DXGI_FORMAT_NV12 || inputDesc.Format == DXGI_FORMAT_P010;
  // The screen route knows neither fields nor rotation and takes the right and bottom of bounds as
  // the buffer's size, so bounds must be the whole texture. A target rectangle that leaves out
  // even one row sends the blit to DrawIntoTarget.
  const bool forScreen = shown && drawn && planar &&
                         bounds == RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)} &&
                         state.frameFormat == D3D11_VIDEO_FRAME_FORMAT_PROGRESSIVE &&
                         state.rotation == D3D11_VIDEO_PROCESSOR_ROTATION_IDENTITY;
  const Placement placement{bounds, destination, drawn, background};
  const HRESULT hr = forScreen ? DrawForScreen(*screen.Get(), *shown, picture, source, meaning, placement)
                               : DrawIntoTarget(*target.Get(), state, picture, source, meaning, stream.OutputIndex,
                                                reference, placement);
  if (FAILED(hr)) return hr;

  WriteHostAdapterJournal([&](HostAdapterJournal& journal) {
    HostVideoBlitRecord record{stream.OutputIndex,
                               outputFrame,
                               FirstByte(input.Get()),
                               {},
                               {},
                               inputDesc.Format,
                               inputDesc.Width,
                               inputDesc.Height,
                               state.streamColorSpace.has_value(),
                               state.streamColorSpace.value_or(DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709),
                               state.outputColorSpace,
                               state.rotation};
    for (const auto& memory : past) record.past.push_back(FirstByte(memory.Get()));
    for (const auto& memory : future) record.future.push_back(FirstByte(memory.Get()));
    journal.videoBlits.push_back(std::move(record));
  });
  return S_OK;
}

// Draws the background, then the picture, upright or turned. Work goes through canvas, which is
// either the texture or its 8-bit copy; a failure before the final Pack10 leaves a 10-bit texture
// untouched.
HRESULT HostVideoProcessor::DrawIntoTarget(IHostTextureMemory& target, const ProcessorState& state, InputPicture& input,
                                           const RECT& source, const YuvMeaning& meaning, UINT outputIndex,
                                           IHostTextureMemory* reference, const Placement& placement) {
  const D3D11_TEXTURE2D_DESC& targetDesc = target.Desc();
  const UINT width = targetDesc.Width;
  const UINT height = targetDesc.Height;
  // The output in 8-bit BGRA: the target itself, or a widened copy of it.
  std::optional<ArgbPicture> widened;
  // The existing pixels must be loaded first, because Pack10 later writes back the whole texture,
  // including what lies outside bounds.
  if (targetDesc.Format == DXGI_FORMAT_R10G10B10A2_UNORM) {
    widened.emplace(width, height);
    Unpack10(target.Data(), target.Layout(), width, height, widened->pixels.data(), widened->layout.pitch);
  }
  const HostSurfaceLayout targetLayout{D3DFMT_A8R8G8B8,
                                       width,
                                       height,
                                       static_cast<INT>(target.Layout().rowPitch),
                                       0,
                                       static_cast<std::size_t>(target.Layout().Size())};
  const SurfaceView canvas = widened ? widened->View() : SurfaceView{target.Data(), targetLayout};

  const RECT& bounds = placement.bounds;
  const RECT& destination = placement.destination;
  // The background goes around the picture only, as the picture covers the
  // rest.
  HRESULT hr = placement.drawn ? FillAround(canvas, bounds, destination, placement.background)
                               : FillRgb(canvas, bounds, placement.background);
  if (FAILED(hr)) return hr;
  if (placement.drawn) {
    const auto regionWidth = static_cast<UINT>(destination.right - destination.left);
    const auto regionHeight = static_cast<UINT>(destination.bottom - destination.top);
    // A quarter turn swaps the sides: a destination 1080 wide and 1920 high needs an upright
    // picture of 1920 x 1080. A half turn keeps them.
    const bool quarterTurn =
        state.rotation == D3D11_VIDEO_PROCESSOR_ROTATION_90 || state.rotation == D3D11_VIDEO_PROCESSOR_ROTATION_270;
    if (state.rotation == D3D11_VIDEO_PROCESSOR_ROTATION_IDENTITY) {
      hr = DrawPicture(state, input, source, meaning, outputIndex, reference, canvas, destination);
    } else {
      // Drawn upright at the turned size, then turned into place.
      ArgbPicture upright(quarterTurn ? regionHeight : regionWidth, quarterTurn ? regionWidth : regionHeight);
      hr = DrawPicture(state, input, source, meaning, outputIndex, reference, upright.View(),
                       {0, 0, static_cast<LONG>(upright.layout.width), static_cast<LONG>(upright.layout.height)});
      // Identity was handled above, so whatever is neither 90 nor 180 is taken as 270.
      const libyuv::RotationMode mode = state.rotation == D3D11_VIDEO_PROCESSOR_ROTATION_90    ? libyuv::kRotate90
                                        : state.rotation == D3D11_VIDEO_PROCESSOR_ROTATION_180 ? libyuv::kRotate180
                                                                                               : libyuv::kRotate270;
      // Start of the destination inside the canvas. ARGBRotate gets the upright size and writes
      // the turned one, which equals the destination and so stays within the target.
      BYTE* placed = canvas.data + std::ptrdiff_t{destination.top} * canvas.layout.pitch +
                     std::ptrdiff_t{destination.left} * kArgbBytes;
      if (SUCCEEDED(hr) && libyuv::ARGBRotate(upright.pixels.data(), upright.layout.pitch, placed, canvas.layout.pitch,
                                              static_cast<int>(upright.layout.width),
                                              static_cast<int>(upright.layout.height), mode) != 0)
        hr = E_FAIL;
    }
    if (FAILED(hr)) return hr;
  }
  if (widened) Pack10(widened->pixels.data(), widened->layout.pitch, width, height, target.Data(), target.Layout());
  return S_OK;
}

// Counts a conversion made for the window. A held picture counts each time the window has it
// drawn, a converted one once, in the blit.
void NoteScreenConversion() {
  WriteHostAdapterJournal([](HostAdapterJournal& journal) { ++journal.screenConversions; });
}

// The window gets the picture converted and scaled in one step to the size
// it shows, as a video processor's hardware does it. A picture whose
// texture never changes is held as it is, converted only when the window
// paints it and drawn exactly from it only if the buffer is read. Any other
// is converted now, and the buffer's own pixels drawn exactly, from a copy
// of the picture, only if they are read, since the picture's texture may be
// drawn over by then.
HRESULT HostVideoProcessor::DrawForScreen(IHostScreenPicture& screen, SIZE shown, InputPicture& input,
                                          const RECT& source, const YuvMeaning& meaning, const Placement& placement) {
  // The placement is in buffer pixels and the window needs shown pixels. bounds starts at zero on
  // this route, so its right and bottom are the buffer's width and height.
  const RECT shownDestination = ScaledTo(placement.destination, static_cast<UINT>(placement.bounds.right),
                                         static_cast<UINT>(placement.bounds.bottom), shown);
  const ScreenPlace screenPlace{shown, shownDestination, placement.background};
  const SurfaceView picture = input.View();
  const HostSurfaceLayout pictureLayout = picture.layout;
  // An immutable texture cannot be drawn over, so holding a reference is enough to keep its pixels
  // valid and unchanged for both drawings.
  if (input.Desc().Usage == D3D11_USAGE_IMMUTABLE) {
    const ComPtr<IHostTextureMemory> held(&input.Memory());
    BYTE* const pixels = picture.data;
    // Captures values and the texture reference but not the processor, so it can still run after
    // the processor is gone. The converter cache therefore comes from the caller.
    auto draw = [held, pixels, pictureLayout, source, meaning, shownDestination](ConverterCache& converters,
                                                                                 const SurfaceView& canvas) {
      NoteScreenConversion();
      return ConvertRegion(converters, WholePicture({pixels, pictureLayout}), source, meaning, canvas,
                           shownDestination);
    };
    // Draws at buffer size, with the unscaled destination. It fills the background as well, since
    // here the result is the content of the buffer itself, and it brings its own converter for
    // lack of a processor.
    auto drawExact = [held, pixels, pictureLayout, source, meaning, placement](const SurfaceView& canvas) {
      ConverterCache converter;
      const HRESULT filled = FillAround(canvas, placement.bounds, placement.destination, placement.background);
      if (FAILED(filled)) return filled;
      return ConvertRegion(converter, WholePicture({pixels, pictureLayout}), source, meaning, canvas,
                           placement.destination);
    };
    screen.SetScreenPicture(std::make_shared<const ScreenPicture>(ScreenPicture{screenPlace, std::move(draw)}),
                            std::move(drawExact));
    return S_OK;
  }

  // The window draws the background around the picture itself: only the
  // picture's place in the image is drawn and shown.
  QImage image = TakeScreenImage(shown);
  if (image.isNull()) return E_OUTOFMEMORY;
  // The pitch comes from bytesPerLine rather than from the width, as QImage decides how its rows
  // are laid out.
  const HostSurfaceLayout imageLayout{D3DFMT_A8R8G8B8,
                                      static_cast<UINT>(shown.cx),
                                      static_cast<UINT>(shown.cy),
                                      static_cast<INT>(image.bytesPerLine()),
                                      0,
                                      static_cast<std::size_t>(image.sizeInBytes())};
  // bits() makes a deep copy of an image that is shared. This one has a single owner until it is
  // put in the list below, so the pixels are written in place.
  const SurfaceView imageView{image.bits(), imageLayout};
  const HRESULT hr =
      ConvertRegion(shownConverter_, WholePicture(picture), source, meaning, imageView, shownDestination);
  // On failure the image is dropped rather than returned to the list, and the screen keeps the
  // picture it had.
  if (FAILED(hr)) return hr;
  NoteScreenConversion();

  // The picture is copied only when its texture is next touched while the
  // buffer may still be read, or when the buffer is read; a present first
  // lets go of it, and nothing is copied.
  const auto kept = std::make_shared<KeptPicture>();
  const std::size_t size = pictureLayout.size;
  // The callback holds the copy weakly: once the screen drops its exact drawing, kept is gone,
  // lock() yields null and the texture's next access costs no copy.
  auto keep = [weak = std::weak_ptr<KeptPicture>(kept), size](const BYTE* data) {
    if (const auto taker = weak.lock()) {
      std::lock_guard hold(taker->lock);
      taker->pixels.assign(data, data + size);
    }
  };
  const ComPtr<IHostTextureKeeping> keeping = QueryAs<IHostTextureKeeping>(&input.Memory());
  // A texture that cannot announce its next access is copied at once, since nothing would warn of
  // its pixels being overwritten.
  if (keeping)
    keeping->KeepBeforeNextAccess(std::move(keep));
  else
    keep(picture.data);
  screenImages_.push_back(image);
  // The fifth image pushes out the oldest. If the window still shows that one, its pixels live on
  // through the window's own share and are merely not reused.
  if (screenImages_.size() > kScreenImages) screenImages_.erase(screenImages_.begin());
  // The picture drawn already is copied into the window as it is.
  auto copy = [image = std::move(image), shownDestination](ConverterCache&, const SurfaceView& canvas) {
    // Canvas and image use the same coordinates, so one byte offset serves both. Only the
    // picture's rectangle is copied; the image around it was never drawn and may hold old pixels.
    const auto left = std::ptrdiff_t{shownDestination.left} * kArgbBytes;
    const auto rowBytes = static_cast<std::size_t>(shownDestination.right - shownDestination.left) * kArgbBytes;
    for (int y = shownDestination.top; y < shownDestination.bottom; ++y)
      std::memcpy(canvas.data + std::ptrdiff_t{y} * canvas.layout.pitch + left, image.constScanLine(y) + left,
                  rowBytes);
    return S_OK;
  };
  screen.SetScreenPicture(std::make_shared<const ScreenPicture>(ScreenPicture{screenPlace, std::move(copy)}),
                          [kept, keeping, pictureLayout, source, meaning, placement](const SurfaceView& canvas) {
                            // Touching the texture hands its pixels over, unless they were already.
                            if (keeping) QueryAs<IHostTextureMemory>(keeping.Get())->Data();
                            std::lock_guard hold(kept->lock);
                            // Too few bytes mean the picture was never handed over, so the drawing
                            // fails instead of reading beyond the vector.
                            if (kept->pixels.size() < pictureLayout.size) return E_FAIL;
                            ConverterCache converter;
                            const HRESULT filled =
                                FillAround(canvas, placement.bounds, placement.destination, placement.background);
                            if (FAILED(filled)) return filled;
                            return ConvertRegion(converter, WholePicture({kept->pixels.data(), pictureLayout}), source,
                                                 meaning, canvas, placement.destination);
                          });
  return S_OK;
}

// Draws the picture into regionRect of an RGB surface by one of three ways: RGB is stretched,
// progressive YUV is converted whole, and interlaced YUV is converted from one field and then
// refined where a reference shows no motion.
HRESULT HostVideoProcessor::DrawPicture(const ProcessorState& state, InputPicture& input, RECT source,
                                        const YuvMeaning& meaning, UINT outputIndex, IHostTextureMemory* reference,
                                        const SurfaceView& region, RECT regionRect) {
  const SurfaceView view = input.View();
  if (input.IsRgb()) return StretchRgb(view, source, region, regionRect);
  const bool interlaced = state.frameFormat != D3D11_VIDEO_FRAME_FORMAT_PROGRESSIVE;
  if (!interlaced) return ConvertRegion(whole_, WholePicture(view), source, meaning, region, regionRect);

  // The first field of a top-first picture is its top field.
  const bool topFirst = state.frameFormat == D3D11_VIDEO_FRAME_FORMAT_INTERLACED_TOP_FIELD_FIRST;
  // For a top-first picture, output 0 takes row 0 and output 1 row 1. For a bottom-first one the
  // comparison turns round: output 0 takes row 1 and output 1 row 0.
  const int fieldRow = topFirst == (outputIndex == 0) ? 0 : 1;
  RECT fieldSource = source;
  // A field has half the rows of the picture, so the vertical source range is halved: 0 to 1080
  // becomes 0 to 540. Columns stay as they are.
  fieldSource.top /= 2;
  fieldSource.bottom /= 2;
  // The pixel loop at the end writes through region.data directly, so the rectangle must lie
  // within the surface. If nothing of it does, there is nothing to draw.
  if (!ClipToSurface(regionRect, region.layout)) return S_OK;
  HRESULT hr = ConvertRegion(field_, FieldPicture(view, fieldRow), fieldSource, meaning, region, regionRect);
  // Without a reference the line-doubled field is the finished result.
  if (FAILED(hr) || !reference) return hr;
  const D3D11_TEXTURE2D_DESC& referenceDesc = reference->Desc();
  // Pixels can be compared only between pictures of the same size and format. A mismatch is no
  // error: hr is a success here and the field stays. The equal format also meets the precondition
  // of InputPicture.
  if (referenceDesc.Width != input.Desc().Width || referenceDesc.Height != input.Desc().Height ||
      referenceDesc.Format != input.Desc().Format)
    return hr;

  // Motion-adaptive: where the picture matches its nearest reference, both
  // fields are shown woven; where it moved, the line-doubled field stays.
  const auto width = static_cast<UINT>(regionRect.right - regionRect.left);
  const auto height = static_cast<UINT>(regionRect.bottom - regionRect.top);
  const RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // Both pictures are made at output size with the same source and colour meaning, so equal
  // offsets show the same spot and a difference comes from the content rather than from scaling.
  ArgbPicture woven(width, height);
  ArgbPicture still(width, height);
  InputPicture referencePicture(*reference);
  hr = ConvertRegion(whole_, WholePicture(view), source, meaning, woven.View(), all);
  if (SUCCEEDED(hr))
    hr = ConvertRegion(referenceConverter_, WholePicture(referencePicture.View()), source, meaning, still.View(), all);
  if (FAILED(hr)) return hr;
  for (UINT y = 0; y < height; ++y) {
    const BYTE* now = woven.pixels.data() + std::size_t{y} * woven.layout.pitch;
    const BYTE* before = still.pixels.data() + std::size_t{y} * still.layout.pitch;
    BYTE* out = region.data + std::ptrdiff_t{regionRect.top + static_cast<LONG>(y)} * region.layout.pitch +
                std::ptrdiff_t{regionRect.left} * kArgbBytes;
    for (UINT x = 0; x < width; ++x) {
      const std::size_t at = std::size_t{x} * kArgbBytes;
      bool moved = false;
      // Compares blue, green and red and leaves out alpha. One channel is enough to count as
      // motion: a difference of 12 is still, 13 has moved.
      for (UINT c = 0; c < 3; ++c) moved = moved || std::abs(int{now[at + c]} - int{before[at + c]}) > kStillThreshold;
      // Still pixels replace the field's with the woven ones, which carry both fields' detail.
      // Moved pixels are left alone, as weaving two moments would show comb-like edges.
      if (!moved) std::memcpy(out + at, now + at, kArgbBytes);
    }
  }
  return S_OK;
}

// Ties an input texture to its description. The reference it holds keeps the texture alive as long
// as the view, and Blit gets back to the pixels through GetResource.
class HostInputView final : public ComObject<ID3D11VideoProcessorInputView> {
 public:
  HostInputView(ComPtr<ID3D11Resource> resource, const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC& desc)
      : resource_(std::move(resource)), desc_(desc) {}
  void GetResource(ID3D11Resource** resource) noexcept override {
    if (resource) resource_.CopyTo(resource);
  }
  void GetDesc(D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC* desc) noexcept override {
    if (desc) *desc = desc_;
  }

 private:
  const ComPtr<ID3D11Resource> resource_;
  const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC desc_;
};

// The output counterpart of HostInputView, with the same ownership: the target texture lives at
// least as long as the view.
class HostOutputView final : public ComObject<ID3D11VideoProcessorOutputView> {
 public:
  HostOutputView(ComPtr<ID3D11Resource> resource, const D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC& desc)
      : resource_(std::move(resource)), desc_(desc) {}
  void GetResource(ID3D11Resource** resource) noexcept override {
    if (resource) resource_.CopyTo(resource);
  }
  void GetDesc(D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC* desc) noexcept override {
    if (desc) *desc = desc_;
  }

 private:
  const ComPtr<ID3D11Resource> resource_;
  const D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC desc_;
};

// Gives null for a null pointer and for an enumerator of another implementation, so callers need a
// single test for both.
HostVideoProcessorEnumerator* HostEnumeratorOf(ID3D11VideoProcessorEnumerator* enumerator) {
  return dynamic_cast<HostVideoProcessorEnumerator*>(enumerator);
}

// As HostEnumeratorOf, for processors: null means that the object is not one of this code's.
HostVideoProcessor* HostProcessorOf(ID3D11VideoProcessor* processor) noexcept {
  return dynamic_cast<HostVideoProcessor*>(processor);
}

// The factory for enumerators, processors and views. Formats and dimensions are checked when a
// view is made, and exceptions become result codes at each method's edge, as they must not cross a
// COM call.
class HostVideoDevice final : public ComObject<ID3D11VideoDevice> {
 public:
  HRESULT CreateVideoProcessorEnumerator(const D3D11_VIDEO_PROCESSOR_CONTENT_DESC* desc,
                                         ID3D11VideoProcessorEnumerator** enumerator) noexcept override try {
    if (!desc || !enumerator) return E_INVALIDARG;
    // A content description with a zero side is refused before an enumerator exists.
    if (desc->InputWidth == 0 || desc->InputHeight == 0 || desc->OutputWidth == 0 || desc->OutputHeight == 0)
      return E_INVALIDARG;
    return CreateComObject<HostVideoProcessorEnumerator>(enumerator, NoInit{}, *desc, CurrentHostAdapterOffer());
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT CreateVideoProcessor(ID3D11VideoProcessorEnumerator* enumerator, UINT index,
                               ID3D11VideoProcessor** processor) noexcept override try {
    HostVideoProcessorEnumerator* host = HostEnumeratorOf(enumerator);
    // The index must be checked before it is used below to pick the processor's rate conversion
    // entry.
    if (!host || !processor || index >= host->Offer().rateConversionCaps.size()) return E_INVALIDARG;
    D3D11_VIDEO_PROCESSOR_CONTENT_DESC desc{};
    host->GetVideoProcessorContentDesc(&desc);
    return CreateComObject<HostVideoProcessor>(processor, NoInit{}, desc, host->Offer().rateConversionCaps[index]);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT CreateVideoProcessorInputView(ID3D11Resource* resource, ID3D11VideoProcessorEnumerator* enumerator,
                                        const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC* desc,
                                        ID3D11VideoProcessorInputView** view) noexcept override try {
    const ComPtr<IHostTextureMemory> memory = TextureMemoryOf(resource);
    if (!memory || !HostEnumeratorOf(enumerator) || !desc || !view) return E_INVALIDARG;
    // Accepts what SurfaceFormatOf can map, a wider set than for output: NV12, P010 and YUY2 can
    // be read but not drawn into.
    if (desc->ViewDimension != D3D11_VPIV_DIMENSION_TEXTURE2D || !SurfaceFormatOf(memory->Desc().Format))
      return E_INVALIDARG;
    return CreateComObject<HostInputView>(view, NoInit{}, ComPtr<ID3D11Resource>(resource), *desc);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT CreateVideoProcessorOutputView(ID3D11Resource* resource, ID3D11VideoProcessorEnumerator* enumerator,
                                         const D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC* desc,
                                         ID3D11VideoProcessorOutputView** view) noexcept override try {
    const ComPtr<IHostTextureMemory> memory = TextureMemoryOf(resource);
    if (!memory || !HostEnumeratorOf(enumerator) || !desc || !view) return E_INVALIDARG;
    if (desc->ViewDimension != D3D11_VPOV_DIMENSION_TEXTURE2D || !IsOutputFormat(memory->Desc().Format))
      return E_INVALIDARG;
    return CreateComObject<HostOutputView>(view, NoInit{}, ComPtr<ID3D11Resource>(resource), *desc);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
};

// Passes settings and blits on to the processor named in each call. It has no fields of its own,
// so any number of contexts can serve the same processor. Setters return void and therefore ignore
// bad arguments.
class HostVideoContext final : public ComObject<ID3D11VideoContext1> {
 public:
  void VideoProcessorSetOutputTargetRect(ID3D11VideoProcessor* processor, BOOL enable,
                                         const RECT* rect) noexcept override {
    Change(processor, [&](ProcessorState& state) {
      // Enabling without a rectangle counts as disabled, so the flag is never set over a rectangle
      // that was not given. The source and destination setters follow the same rule.
      state.targetRectSet = enable && rect;
      if (rect) state.targetRect = *rect;
    });
  }
  void VideoProcessorSetOutputBackgroundColor(ID3D11VideoProcessor* processor, BOOL yCbCr,
                                              const D3D11_VIDEO_COLOR* color) noexcept override {
    // A background given as YCbCr is ignored and the earlier colour stays, since ColourOf reads
    // the RGBA member.
    if (!color || yCbCr) return;
    Change(processor, [&](ProcessorState& state) { state.background = color->RGBA; });
  }
  void VideoProcessorSetOutputColorSpace(ID3D11VideoProcessor* processor,
                                         const D3D11_VIDEO_PROCESSOR_COLOR_SPACE* colorSpace) noexcept override {
    if (!colorSpace) return;
    Change(processor, [&](ProcessorState& state) {
      state.outputColorSpace =
          colorSpace->RGB_Range ? DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P709 : DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
    });
  }
  void VideoProcessorSetStreamFrameFormat(ID3D11VideoProcessor* processor, UINT stream,
                                          D3D11_VIDEO_FRAME_FORMAT format) noexcept override {
    // Stream 0 is the only one a processor has; settings for any other are dropped.
    if (stream != 0) return;
    Change(processor, [&](ProcessorState& state) { state.frameFormat = format; });
  }
  void VideoProcessorSetStreamColorSpace(ID3D11VideoProcessor* processor, UINT stream,
                                         const D3D11_VIDEO_PROCESSOR_COLOR_SPACE* colorSpace) noexcept override {
    if (stream != 0 || !colorSpace) return;
    Change(processor, [&](ProcessorState& state) { state.streamColorSpace = FromLegacy(*colorSpace); });
  }
  void VideoProcessorSetStreamSourceRect(ID3D11VideoProcessor* processor, UINT stream, BOOL enable,
                                         const RECT* rect) noexcept override {
    if (stream != 0) return;
    Change(processor, [&](ProcessorState& state) {
      state.sourceRectSet = enable && rect;
      if (rect) state.sourceRect = *rect;
    });
  }
  void VideoProcessorSetStreamDestRect(ID3D11VideoProcessor* processor, UINT stream, BOOL enable,
                                       const RECT* rect) noexcept override {
    if (stream != 0) return;
    Change(processor, [&](ProcessorState& state) {
      state.destRectSet = enable && rect;
      if (rect) state.destRect = *rect;
    });
  }
  void VideoProcessorSetStreamRotation(ID3D11VideoProcessor* processor, UINT stream, BOOL enable,
                                       D3D11_VIDEO_PROCESSOR_ROTATION rotation) noexcept override {
    if (stream != 0) return;
    Change(processor, [&](ProcessorState& state) {
      // Disabling returns to upright whatever angle is passed along.
      state.rotation = enable ? rotation : D3D11_VIDEO_PROCESSOR_ROTATION_IDENTITY;
    });
  }
  void VideoProcessorSetStreamColorSpace1(ID3D11VideoProcessor* processor, UINT stream,
                                          DXGI_COLOR_SPACE_TYPE colorSpace) noexcept override {
    if (stream != 0) return;
    Change(processor, [&](ProcessorState& state) { state.streamColorSpace = colorSpace; });
  }
  void VideoProcessorSetOutputColorSpace1(ID3D11VideoProcessor* processor,
                                          DXGI_COLOR_SPACE_TYPE colorSpace) noexcept override {
    Change(processor, [&](ProcessorState& state) { state.outputColorSpace = colorSpace; });
  }
  void VideoProcessorSetOutputShaderUsage(ID3D11VideoProcessor*, BOOL) noexcept override {}

  HRESULT VideoProcessorBlt(ID3D11VideoProcessor* processor, ID3D11VideoProcessorOutputView* view, UINT outputFrame,
                            UINT streamCount, const D3D11_VIDEO_PROCESSOR_STREAM* streams) noexcept override try {
    HostVideoProcessor* host = HostProcessorOf(processor);
    // Rejects a foreign processor and any number of streams but one before the first is read.
    if (!host || !view || streamCount != 1 || !streams) return E_INVALIDARG;
    return host->Blit(view, outputFrame, streams[0]);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    if (iid == IID_ID3D11VideoContext) return static_cast<ID3D11VideoContext*>(static_cast<ID3D11VideoContext1*>(this));
    return ComObject::FindInterface(iid);
  }

 private:
  template <typename Step>
  static void Change(ID3D11VideoProcessor* processor, Step&& change) noexcept {
    // The step runs under the processor's lock; a null or foreign processor leaves it unrun.
    if (HostVideoProcessor* host = HostProcessorOf(processor)) host->Update(std::forward<Step>(change));
  }
};

// The factory behind the video hook. It makes an interface only for an owner of the matching kind,
// so asking a context for the video device, or a device for the video context, ends in
// E_NOINTERFACE.
[[nodiscard]] HRESULT MakeVideoInterface(IUnknown* owner, REFIID iid, void** out) {
  if (iid == IID_ID3D11VideoDevice && QueryAs<ID3D11Device>(owner))
    return CreateComObject<HostVideoDevice>(reinterpret_cast<ID3D11VideoDevice**>(out), NoInit{});
  if ((iid == IID_ID3D11VideoContext || iid == IID_ID3D11VideoContext1) && QueryAs<ID3D11DeviceContext>(owner)) {
    ComPtr<ID3D11VideoContext1> context;
    const HRESULT hr = CreateComObject<HostVideoContext>(context.ReleaseAndGetAddressOf(), NoInit{});
    // QueryInterface gives the caller a reference of the exact type asked for, old or new
    // interface. The one held by context is released on return, so if the query fails the object
    // goes away with it.
    return SUCCEEDED(hr) ? context->QueryInterface(iid, out) : hr;
  }
  return E_NOINTERFACE;
}

}  // namespace

// Must run before a device or context is asked for its video interfaces, because this call is what
// connects MakeVideoInterface to the hook.
void InstallHostVideo() { SetHostVideoMaker(&MakeVideoInterface); }

}  // namespace platform::gfx
