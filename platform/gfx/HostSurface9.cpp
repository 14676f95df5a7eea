/*
 * Holds a Direct3D 9 surface's pixels in one block of host memory, with a layout worked out and
 * checked before the object is made. Creation allocates the block and paints it black; after that,
 * locks and Data hand out its address. One colour fill may be pending, and it is carried out
 * before the memory is exposed or exchanged, unless a caller takes it over to do itself.
 */
#include "platform/gfx/HostSurface9.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/com/Boundary.h"
#include "platform/gfx/HostPictureOps.h"

namespace platform::gfx {
namespace {

constexpr UINT kRowAlignment = 64;

struct FormatFacts {
  D3DFORMAT format;
  UINT bytesPerPixel;  // of the first plane
  bool halfHeightChroma;
  // The YUV formats share one chroma pair between two neighbouring pixels, so their width must be
  // even.
  UINT widthAlignment;
};

constexpr FormatFacts kFormats[] = {
    {D3DFMT_X8R8G8B8, 4, false, 1}, {D3DFMT_A8R8G8B8, 4, false, 1}, {D3DFMT_NV12, 1, true, 2},
    {D3DFMT_P010, 2, true, 2},      {D3DFMT_P016, 2, true, 2},      {D3DFMT_YUY2, 2, false, 2},
    {D3DFMT_UYVY, 2, false, 2},
};

const FormatFacts* FactsOf(D3DFORMAT format) {
  for (const FormatFacts& facts : kFormats)
    if (facts.format == format) return &facts;
  return nullptr;
}

// Fills every plane with the format's black, so a fresh surface never shows
// old memory.
void PaintBlack(BYTE* data, const HostSurfaceLayout& layout) {
  const std::size_t lumaBytes = std::size_t(layout.pitch) * layout.height;
  switch (layout.format) {
    case D3DFMT_NV12:
      std::memset(data, 16, lumaBytes);
      std::memset(data + lumaBytes, 128, layout.size - lumaBytes);
      break;
    case D3DFMT_P010:
    case D3DFMT_P016: {
      auto* samples = reinterpret_cast<std::uint16_t*>(data);
      // The samples sit at the top of each 16-bit word, so one value suits both formats: 16 << 8
      // is 4096, which P010 reads as ten-bit 64.
      for (std::size_t i = 0; i < lumaBytes / 2; ++i) samples[i] = 16 << 8;
      for (std::size_t i = lumaBytes / 2; i < layout.size / 2; ++i) samples[i] = 128 << 8;
      break;
    }
    case D3DFMT_YUY2:
    case D3DFMT_UYVY: {
      const BYTE pattern[2][4]{{16, 128, 16, 128}, {128, 16, 128, 16}};
      const BYTE* pixelPair = pattern[layout.format == D3DFMT_UYVY ? 1 : 0];
      // The pitch is a multiple of 64 and so of 4, which makes the pattern start afresh at each
      // row.
      for (std::size_t i = 0; i < layout.size; ++i) data[i] = pixelPair[i % 4];
      break;
    }
    default:
      std::memset(data, 0, layout.size);
      break;
  }
}

}  // namespace

std::optional<HostSurfaceLayout> LayoutSurface(D3DFORMAT format, UINT width, UINT height) {
  const FormatFacts* facts = FactsOf(format);
  if (!facts || width == 0 || height == 0 || width % facts->widthAlignment != 0) return std::nullopt;
  // The sizes are worked out in 64 bits so that a huge width cannot wrap round and pass the limit
  // test below.
  const std::uint64_t rowBytes = std::uint64_t(width) * facts->bytesPerPixel;
  // Rounds up to the row alignment: 100 RGB pixels take 400 bytes and get a pitch of 448.
  const std::uint64_t pitch = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  // An odd height rounds up, so 5 luma rows have 3 chroma rows and the last luma row still has
  // chroma.
  const std::uint64_t chromaRows = facts->halfHeightChroma ? (std::uint64_t(height) + 1) / 2 : 0;
  const std::uint64_t size = pitch * (height + chromaRows);
  // The pitch is tested first: once it fits an INT, its product with the row count cannot have
  // overflowed 64 bits.
  if (pitch > std::uint64_t(std::numeric_limits<INT>::max()) || size > std::uint64_t(std::numeric_limits<INT>::max()))
    return std::nullopt;
  return HostSurfaceLayout{format,
                           width,
                           height,
                           static_cast<INT>(pitch),
                           facts->halfHeightChroma ? static_cast<INT>(pitch * height) : 0,
                           static_cast<std::size_t>(size)};
}

HRESULT HostSurface9::Create(IDirect3DSurface9** out, D3DFORMAT format, UINT width, UINT height, DWORD usage) {
  const std::optional<HostSurfaceLayout> layout = LayoutSurface(format, width, height);
  if (!layout) return D3DERR_INVALIDCALL;
  // Allocation happens in Initialise rather than the constructor, so running out of memory can be
  // returned as an HRESULT.
  return CreateComObject<HostSurface9>(
      out, [](HostSurface9& surface) { return surface.Initialise(); }, *layout, usage);
}

HostSurface9::HostSurface9(const HostSurfaceLayout& layout, DWORD usage) : layout_(layout), usage_(usage) {}

HRESULT HostSurface9::Initialise() {
  data_.reset(new (std::nothrow) BYTE[layout_.size]);
  if (!data_) return E_OUTOFMEMORY;
  PaintBlack(data_.get(), layout_);
  return S_OK;
}

HRESULT HostSurface9::GetDesc(D3DSURFACE_DESC* desc) noexcept {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {};
  desc->Format = layout_.format;
  desc->Usage = usage_;
  desc->Pool = D3DPOOL_DEFAULT;
  desc->Width = layout_.width;
  desc->Height = layout_.height;
  return S_OK;
}

HRESULT HostSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) noexcept {
  // Only the whole surface can be locked, and only once at a time. The flags are ignored.
  if (!locked || rect || locked_) return D3DERR_INVALIDCALL;
  DoDeferredFill();
  locked_ = true;
  locked->pBits = data_.get();
  locked->Pitch = layout_.pitch;
  return S_OK;
}

HRESULT HostSurface9::UnlockRect() noexcept {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return S_OK;
}

BYTE* HostSurface9::Data() noexcept {
  DoDeferredFill();
  // The address holds until ExchangeData swaps the block; the surface keeps ownership.
  return data_.get();
}

// Only one fill can wait, so an earlier one is carried out first and overlapping fills land in the
// order they were asked for.
void HostSurface9::DeferFill(const RECT& rect, D3DCOLOR colour) noexcept {
  DoDeferredFill();
  deferredFill_ = Fill{rect, colour};
}

bool HostSurface9::TakeDeferredFill(RECT& rect, D3DCOLOR& colour) noexcept {
  if (!deferredFill_) return false;
  rect = deferredFill_->rect;
  colour = deferredFill_->colour;
  // Forgetting the fill here keeps it from being done again later, so a caller that gets true has
  // to paint those pixels.
  deferredFill_.reset();
  return true;
}

void HostSurface9::DoDeferredFill() noexcept {
  if (!deferredFill_) return;
  const Fill fill = *deferredFill_;
  deferredFill_.reset();
  // Only a clipped fill of an RGB surface is deferred, which FillRgb cannot refuse.
  (void)FillRgb({data_.get(), layout_}, fill.rect, fill.colour);
}

const HostSurfaceLayout& HostSurface9::Layout() noexcept { return layout_; }

bool HostSurface9::ExchangeData(std::unique_ptr<BYTE[]>& memory) {
  if (locked_ || !memory) return false;
  // The fill belongs to the old pixels, so it is done before the swap; otherwise it would land on
  // the incoming memory. The caller then owns the old block.
  DoDeferredFill();
  data_.swap(memory);
  return true;
}

// The returned pointer is borrowed from holder, which keeps the reference, so it must not outlive
// what holder holds.
IHostSurfaceMemory* HostMemoryOf(IDirect3DSurface9* surface, ComPtr<IHostSurfaceMemory>& holder) {
  if (!surface || FAILED(surface->QueryInterface(IID_IHostSurfaceMemory,
                                                 reinterpret_cast<void**>(holder.ReleaseAndGetAddressOf()))))
    return nullptr;
  return holder.Get();
}

}  // namespace platform::gfx
