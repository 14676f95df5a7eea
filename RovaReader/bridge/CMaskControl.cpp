/*
 * Keeps a list of timed rectangles and paints those covering a frame into that frame's pixels.
 * Masks are sorted by end frame, so painting starts at the first one that ends after the frame and
 * walks to the end of the list. Indexes follow that order, not the order of adding. One lock
 * guards the list, and painting holds it from start to finish, so a mask cannot vanish while it is
 * drawn.
 */
#include "RovaReader/bridge/CMaskControl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>

#include "RovaReader/bridge/LockedFramePixels.h"
#include "platform/com/Boundary.h"

namespace {

// Unspecified, which paints with the BT.709 weights.
constexpr INT kPrimariesUnspecified = 2;

// The rectangle inside a width x height picture: a negative position moves
// to 0 keeping the size, and the size stops at the picture's edge.
MaskArea Clip(const MASK_INFO& mask, INT width, INT height) {
  MaskArea area{std::max<INT64>(mask.x, 0), std::max<INT64>(mask.y, 0), std::max<INT64>(mask.width, 0),
                std::max<INT64>(mask.height, 0)};
  // The result can be zero or below, which the painter skips: in a picture 1920 wide, x 1900 with
  // width 100 leaves 20, while x 2000 leaves -80. The arithmetic runs in 64 bits, so extreme
  // positions cannot overflow.
  area.width = std::min(area.width, INT64{width} - area.x);
  area.height = std::min(area.height, INT64{height} - area.y);
  return area;
}

INT PrimariesOf(IRovaVideoInfo* format) {
  platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
  if (FAILED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) || !description)
    return kPrimariesUnspecified;
  return description->GetColorPrimaries();
}

}  // namespace

HRESULT CMaskControl::CreateInstance(IRovaFileReaderMaskControl** out) {
  return platform::CreateComObject<CMaskControl>(out, platform::NoInit{});
}

HRESULT CMaskControl::AddMask(const MASK_INFO* mask, INT) noexcept {
  if (!mask) return E_POINTER;
  return platform::GuardResult([&] {
    auto stored = std::make_unique<MASK_INFO>();
    // Only the solid kind and its three neighbours carry colour and parameters.
    const bool withParameters = mask->kind >= 0 && mask->kind <= 3;
    // For other kinds the copy stops before red, so whatever the caller left in the later fields
    // is not taken over.
    std::memcpy(stored.get(), mask, withParameters ? sizeof(MASK_INFO) : offsetof(MASK_INFO, red));
    CAutoLock hold(&lock_);
    // Read before the move, since stored is empty once the map has taken it.
    const auto end = static_cast<UINT>(stored->endFrame);
    masks_.emplace(end, std::move(stored));
    return S_OK;
  });
}

INT CMaskControl::GetMaskCount() noexcept {
  CAutoLock hold(&lock_);
  return static_cast<INT>(masks_.size());
}

// Masks added with ends 300 and then 100 sit at index 1 and index 0. Removing one shifts those
// after it.
CMaskControl::Masks::iterator CMaskControl::At(INT index) {
  if (index < 0 || static_cast<size_t>(index) >= masks_.size()) return masks_.end();
  return std::next(masks_.begin(), index);
}

// The pointer handed out still belongs to the map and dangles once the mask is removed or the list
// cleared.
HRESULT CMaskControl::GetMask(INT index, const MASK_INFO** mask) noexcept try {
  if (!mask) return E_POINTER;
  CAutoLock hold(&lock_);
  const auto found = At(index);
  if (found == masks_.end()) return E_INVALIDARG;
  *mask = found->second.get();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMaskControl::RemoveMask(INT index) noexcept try {
  CAutoLock hold(&lock_);
  const auto found = At(index);
  if (found == masks_.end()) return E_INVALIDARG;
  masks_.erase(found);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMaskControl::ClearMasks() noexcept {
  CAutoLock hold(&lock_);
  masks_.clear();
  return S_OK;
}

HRESULT CMaskControl::ApplyMasks(INT frame, IRovaVideoFrame* destination) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    return PaintCovering(frame, destination);
  });
}

// Every covering mask is painted even after one failed, so that as little
// as possible stays visible; the first failure is the answer.
HRESULT CMaskControl::PaintCovering(INT frame, IRovaVideoFrame* destination) {
  // End frames are exclusive: with ends 10, 20 and 30, frame 20 starts at the mask ending at 30.
  const auto first = masks_.upper_bound(static_cast<UINT>(frame));
  if (first == masks_.end()) return S_FALSE;

  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = destination->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !format) return FAILED(hr) ? hr : E_FAIL;
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();

  LockedFramePixels pixels;
  std::optional<HRESULT> lockResult;  // locked at the first mask that paints
  HRESULT result = S_OK;
  for (auto it = first; it != masks_.end(); ++it) {
    const MASK_INFO& mask = *it->second;
    if (frame < mask.startFrame || frame >= mask.endFrame || mask.kind != MASK_KIND_SOLID) continue;
    const MaskArea area = Clip(mask, width, height);
    if (area.width <= 0 || area.height <= 0) continue;
    if (!lockResult) lockResult = pixels.Lock(destination, height, format->GetFourCC());
    // A failed lock is remembered and answers for the later masks too, without another attempt.
    hr = FAILED(*lockResult)
             ? *lockResult
             : PaintMaskArea(pixels.Surface(), area, {mask.red, mask.green, mask.blue}, PrimariesOf(format.Get()));
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}
