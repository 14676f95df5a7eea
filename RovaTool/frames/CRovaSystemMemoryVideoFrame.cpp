/*
 * Keeps a video frame's planes in one buffer of system memory, arranged by the layout that belongs
 * to the FourCC. Allocate sets the record, the stride and the buffer together, but the record can
 * also change through GetVideoInfo and the buffer through ExchangeBuffer. GetPlanePointer and Lock
 * therefore compare the three again when they are called. CopyTo has the target allocate itself,
 * copies the bytes in one piece and then passes the metadata on.
 */
#include "RovaTool/frames/CRovaSystemMemoryVideoFrame.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "RovaTool/records/CRovaBuffer.h"
#include "RovaTool/records/VideoPlaneLayout.h"
#include "platform/com/Boundary.h"

HRESULT CRovaSystemMemoryVideoFrame::Create(IRovaVideoFrame** out, IRovaVideoInfo* format, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaSystemMemoryVideoFrame>(
      out,
      [format](CRovaSystemMemoryVideoFrame& frame) {
        // InitialiseBase comes first because RecreateStorage reads the record it makes.
        const HRESULT hr = frame.InitialiseBase(format);
        return FAILED(hr) ? hr : frame.RecreateStorage();
      },
      logger);
}

CRovaSystemMemoryVideoFrame::CRovaSystemMemoryVideoFrame(IRovaLogger* logger)
    : CRovaVideoFrame(RovaVideoMemoryKind_System, logger) {}

// IUnknown goes through one fixed face, so that two queries for it give equal pointers, as COM's
// identity rule demands.
void* CRovaSystemMemoryVideoFrame::FindInterface(REFIID iid) noexcept {
  if (iid == IID_IUnknown || iid == IID_IRovaSystemMemoryVideoFrame)
    return static_cast<IRovaSystemMemoryVideoFrame*>(this);
  if (iid == IID_IRovaRawVideoBuffer) return static_cast<IRovaRawVideoBuffer*>(this);
  return CRovaVideoFrame::FindInterface(iid);
}

HRESULT CRovaSystemMemoryVideoFrame::RecreateStorage() {
  return Allocate(Format()->GetFourCC(), Format()->GetWidth(), Format()->GetHeight());
}

HRESULT CRovaSystemMemoryVideoFrame::Allocate(UINT fourCC, INT width, INT height) noexcept try {
  // Checked before the casts to unsigned below, where -1 would become 4294967295.
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  const VideoPlaneLayout* layout = FindVideoPlaneLayout(fourCC);
  // A FourCC without a layout needs 0 bytes, so a buffer that is already there stays, and stride_
  // keeps its value.
  const INT64 bytes = layout ? layout->BufferBytes(width, height) : 0;
  // Refused before anything changes: format, stride and buffer go on
  // describing one another.
  if (bytes > std::numeric_limits<INT>::max()) {
    Log().Error(L"required buffer size is too big : %I64d bytes", bytes);
    return E_OUTOFMEMORY;
  }
  // A code outside the table is kept as well, as a format without planes.
  (void)Format()->SetFourCC(fourCC);
  Format()->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  // No larger than the buffer size, so it fits as well.
  if (layout) stride_ = static_cast<INT>(layout->StrideFor(width));

  // A buffer that is large enough is kept with its old bytes: going from 1920x1080 to 1280x720 in
  // one format returns S_FALSE, and GetBufferSize goes on reporting the larger size.
  if (buffer_ && buffer_->GetLength() >= bytes) return S_FALSE;
  buffer_ = nullptr;
  return CRovaBuffer::Create(buffer_.ReleaseAndGetAddressOf(), static_cast<INT>(bytes), 16, Log().Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CRovaSystemMemoryVideoFrame::GetBufferSize() noexcept { return buffer_ ? buffer_->GetLength() : 0; }

BYTE* CRovaSystemMemoryVideoFrame::GetBufferPointer() noexcept { return buffer_ ? buffer_->GetPointer() : nullptr; }

INT CRovaSystemMemoryVideoFrame::GetPlaneCount() noexcept {
  const VideoPlaneLayout* layout = FindVideoPlaneLayout(Format()->GetFourCC());
  return layout ? layout->PlaneCount() : 0;
}

HRESULT CRovaSystemMemoryVideoFrame::GetPlanePointer(INT plane, BYTE** pointer) noexcept try {
  if (!pointer) return E_POINTER;
  BYTE* base = GetBufferPointer();
  if (!base) return E_FAIL;
  // GetPlaneCount is 0 for a FourCC without a layout, so getting past this check also means that
  // the layout used below is not null.
  if (plane < 0 || plane >= GetPlaneCount()) return E_INVALIDARG;
  *pointer = nullptr;
  const VideoPlaneLayout* layout = FindVideoPlaneLayout(Format()->GetFourCC());
  const INT width = Format()->GetWidth();
  // Uses the stride from Allocate rather than one worked out from the present width, since the
  // buffer's rows were laid out with it.
  const VideoPlane geometry = layout->Plane(plane, width, Format()->GetHeight(), stride_);
  // The format record (through GetVideoInfo) and the buffer (through
  // ExchangeBuffer) change apart from the stride; a plane whose rows are
  // wider than the stride or that reaches past the buffer is not handed out.
  if (layout->StrideFor(width) > stride_ || !geometry.FitsIn(GetBufferSize())) return E_FAIL;
  *pointer = base + geometry.offset;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Reports geometry alone and needs no buffer. The out values may be null, which lets Lock ask for
// nothing but the stride of plane 0.
HRESULT CRovaSystemMemoryVideoFrame::GetPlaneLayout(INT plane, INT* width, INT* stride, INT* height) noexcept {
  if (plane < 0 || plane >= GetPlaneCount()) return E_INVALIDARG;
  const VideoPlaneLayout* layout = FindVideoPlaneLayout(Format()->GetFourCC());
  const VideoPlane geometry = layout->Plane(plane, Format()->GetWidth(), Format()->GetHeight(), stride_);
  if (width) *width = geometry.width;
  if (stride) *stride = geometry.stride;
  if (height) *height = geometry.height;
  return S_OK;
}

HRESULT CRovaSystemMemoryVideoFrame::ExchangeBuffer(IRovaBuffer* buffer, IRovaBuffer** previous) noexcept {
  // Taken before the assignment below, which ends the frame's hold on the old buffer. The new one
  // is not checked here; one that is null or too small for the format shows up as E_FAIL in
  // GetPlanePointer and Lock.
  if (previous) buffer_.CopyTo(previous);
  buffer_ = platform::ComPtr<IRovaBuffer>(buffer);
  return S_OK;
}

HRESULT CRovaSystemMemoryVideoFrame::GetBuffer(IRovaBuffer** out) noexcept {
  if (!out) return E_POINTER;
  if (!buffer_) return E_FAIL;
  buffer_.CopyTo(out);
  return S_OK;
}

HRESULT CRovaSystemMemoryVideoFrame::Lock(BYTE** pointer, INT* pitch) noexcept {
  if (!pointer || !pitch) return E_POINTER;
  *pointer = nullptr;
  // The caller writes every plane of the format from the pointer on: a
  // buffer exchanged for a smaller one, or a format changed through its
  // record, must not let it write past the end.
  for (INT plane = 0; plane < GetPlaneCount(); ++plane) {
    BYTE* planePointer = nullptr;
    if (FAILED(GetPlanePointer(plane, &planePointer))) return E_FAIL;
  }
  BYTE* base = GetBufferPointer();
  if (!base) return E_FAIL;
  // A format without planes skips the loop above and ends here with E_INVALIDARG, the pointer
  // still null.
  const HRESULT hr = GetPlaneLayout(0, nullptr, pitch, nullptr);
  if (SUCCEEDED(hr)) *pointer = base;
  return hr;
}

// Lock hands out plain memory, so there is no mapping to undo.
HRESULT CRovaSystemMemoryVideoFrame::Unlock() noexcept { return S_OK; }

HRESULT CRovaSystemMemoryVideoFrame::Clone(IRovaVideoFrame** out, INT copyPixels) noexcept try {
  if (!out) return E_POINTER;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = Format()->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  IRovaVideoFrame* copy = nullptr;
  hr = Create(&copy, format.Get(), Log().Get());
  if (FAILED(hr)) return hr;
  *out = copy;
  return copyPixels ? CopyTo(copy) : hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaSystemMemoryVideoFrame::CopyTo(IRovaVideoFrame* destination) noexcept try {
  if (!destination) return E_POINTER;
  platform::ComPtr<IRovaSystemMemoryVideoFrame> target;
  if (FAILED(destination->QueryInterface(IID_IRovaSystemMemoryVideoFrame, target.ReleaseAndGetVoidAddress())))
    return E_FAIL;
  if (target.Get() == static_cast<IRovaSystemMemoryVideoFrame*>(this)) return S_OK;

  // S_FALSE counts as success here: the target already had a buffer that was large enough.
  const HRESULT hr = target->Allocate(Format()->GetFourCC(), Format()->GetWidth(), Format()->GetHeight());
  if (FAILED(hr)) return hr;
  BYTE* to = target->GetBufferPointer();
  // Read only: a buffer shared with a decoder is not copied first.
  const BYTE* from = GetRovaReadablePixels(this);
  if (!to || !from) return E_FAIL;
  // Either buffer may be larger than the format needs, as Allocate keeps big ones. With 3000 bytes
  // here and 2000 in the target, 2000 are copied.
  const INT bytes = std::min(target->GetBufferSize(), GetBufferSize());
  if (bytes > 0) std::memcpy(to, from, static_cast<std::size_t>(bytes));
  return CopyMetadataTo(destination);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Asks a shared buffer for its read pointer and falls back on the frame's ordinary one. The result
// is borrowed: the reference taken here ends on return, so the pointer must not be used after the
// frame has let go of that buffer, as in ExchangeBuffer or a reallocation.
PLATFORM_EXPORT const BYTE* GetRovaReadablePixels(IRovaSystemMemoryVideoFrame* frame) {
  if (!frame) return nullptr;
  platform::ComPtr<IRovaBuffer> buffer;
  if (FAILED(frame->GetBuffer(buffer.ReleaseAndGetAddressOf()))) return nullptr;
  const auto shared = platform::QueryAs<IRovaSharedBuffer>(buffer.Get());
  return shared ? shared->GetReadPointer() : frame->GetBufferPointer();
}

PLATFORM_EXPORT HRESULT CreateRovaSystemMemoryVideoFrame(IRovaVideoFrame** out, IRovaVideoInfo* format,
                                                         IRovaLogger* logger) {
  return CRovaSystemMemoryVideoFrame::Create(out, format, logger);
}
