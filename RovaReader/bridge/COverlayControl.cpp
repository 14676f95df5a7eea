/*
 * Keeps image overlays with their frame ranges in a list whose every access runs under one lock.
 * Callers reach an entry by its index, which is its place in the order of adding, or by the id
 * they gave it. Ranges are stored as given, without checks; the reader bridge decides what they
 * cover when it delivers a frame.
 */
#include "RovaReader/bridge/COverlayControl.h"

#include <algorithm>

#include "platform/com/Boundary.h"

HRESULT COverlayControl::CreateInstance(IRovaFileReaderImageOverlayControl** out) {
  return platform::CreateComObject<COverlayControl>(out, platform::NoInit{});
}

HRESULT COverlayControl::AddOverlay(INT startFrame, INT endFrame, IRovaImageOverlay* image, UINT64 id) noexcept {
  return platform::GuardResult([&] {
    // Built before the lock is taken, so the lock covers only the append. The id is not compared
    // with those already present.
    OVERLAY_INFO entry{startFrame, endFrame, platform::ComPtr<IRovaImageOverlay>(image), id};
    CAutoLock hold(&lock_);
    entries_.push_back(std::move(entry));
    return S_OK;
  });
}

INT COverlayControl::GetOverlayCount() noexcept {
  CAutoLock hold(&lock_);
  return static_cast<INT>(entries_.size());
}

// Fills only the outputs the caller asked for. The lock must be held, because entry refers into
// the vector.
HRESULT COverlayControl::Report(const OVERLAY_INFO& entry, INT* startFrame, INT* endFrame, IRovaImageOverlay** image) {
  if (startFrame) *startFrame = entry.startFrame;
  if (endFrame) *endFrame = entry.endFrame;
  if (image) entry.image.CopyTo(image);
  return S_OK;
}

HRESULT COverlayControl::GetOverlay(INT index, INT* startFrame, INT* endFrame, IRovaImageOverlay** image,
                                    UINT64* id) noexcept try {
  CAutoLock hold(&lock_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return E_INVALIDARG;
  const OVERLAY_INFO& entry = entries_[static_cast<size_t>(index)];
  if (id) *id = entry.id;
  return Report(entry, startFrame, endFrame, image);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Among entries sharing an id the oldest is found: with id 7 added twice, one removal by id leaves
// the second.
COverlayControl::Entries::iterator COverlayControl::FindId(UINT64 id) {
  return std::find_if(entries_.begin(), entries_.end(), [id](const OVERLAY_INFO& entry) { return entry.id == id; });
}

HRESULT COverlayControl::FindOverlay(UINT64 id, INT* startFrame, INT* endFrame, IRovaImageOverlay** image) noexcept
    try {
  CAutoLock hold(&lock_);
  const auto found = FindId(id);
  if (found == entries_.end()) return E_INVALIDARG;
  return Report(*found, startFrame, endFrame, image);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT COverlayControl::RemoveOverlay(INT index) noexcept try {
  CAutoLock hold(&lock_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return E_INVALIDARG;
  // Later entries move down by one, so indexes a caller remembered from before may now name a
  // different overlay.
  entries_.erase(entries_.begin() + index);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT COverlayControl::RemoveOverlayById(UINT64 id) noexcept try {
  CAutoLock hold(&lock_);
  const auto found = FindId(id);
  if (found == entries_.end()) return E_INVALIDARG;
  entries_.erase(found);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT COverlayControl::ClearOverlays() noexcept {
  CAutoLock hold(&lock_);
  entries_.clear();
  return S_OK;
}
