#include "RovaTool/frames/CRovaVideoFrameTuple.h"

#include "platform/com/Boundary.h"

HRESULT CRovaVideoFrameTuple::Create(IRovaVideoFrameTuple** out, INT count, IRovaVideoFrame** frames,
                                     IRovaLogger* logger) {
  return platform::CreateComObject<CRovaVideoFrameTuple>(
      out, [count, frames](CRovaVideoFrameTuple& tuple) { return tuple.Initialise(count, frames); }, logger);
}

CRovaVideoFrameTuple::CRovaVideoFrameTuple(IRovaLogger* logger) : log_(logger) {}

HRESULT CRovaVideoFrameTuple::Initialise(INT count, IRovaVideoFrame** frames) {
  if (count < 0) return E_INVALIDARG;
  // A count of zero with a null array is valid and gives an empty tuple.
  if (count > 0 && !frames) return E_POINTER;
  // The creation routine would report a refused allocation as E_FAIL.
  return platform::GuardResult([&] {
    frames_.reserve(static_cast<std::size_t>(count));
    // Null entries keep their place, so index i still means frames[i] of the caller; GetAt answers
    // E_NOINTERFACE for them.
    for (INT i = 0; i < count; ++i) frames_.emplace_back(frames[i]);
    return S_OK;
  });
}

INT CRovaVideoFrameTuple::GetCount() noexcept { return static_cast<INT>(frames_.size()); }

HRESULT CRovaVideoFrameTuple::GetAt(INT index, IRovaVideoFrame** out) noexcept {
  if (index < 0 || index >= GetCount()) return E_INVALIDARG;
  if (!frames_[index]) return E_NOINTERFACE;
  if (!out) return E_POINTER;
  frames_[index].CopyTo(out);
  return S_OK;
}

UINT64 CRovaVideoFrameTuple::GetTag() noexcept { return tag_; }

HRESULT CRovaVideoFrameTuple::SetTag(UINT64 tag) noexcept {
  tag_ = tag;
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaVideoFrameTuple(IRovaVideoFrameTuple** out, INT count, IRovaVideoFrame** frames,
                                                  IRovaLogger* logger) {
  return CRovaVideoFrameTuple::Create(out, count, frames, logger);
}
