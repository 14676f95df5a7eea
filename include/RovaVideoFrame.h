#pragma once
// Video frames: one picture with its own format record, time code,
// attributes, user data and image overlays, its pixels either in system
// memory or in a Direct3D 11 texture (RovaD3D11TextureVideoFrame.h).
// Threads: a frame holds no lock and is used by one thread at a time; only AddRef and Release are thread-safe.

#include "RovaBuffer.h"
#include "RovaVideoInfo.h"

constexpr UINT ROVA_TIMECODE_NONE = 0x80000000;        // the picture has no time code
constexpr UINT ROVA_TIMECODE_DROP_FRAME = 0x00000001;  // drop-frame counting

struct RovaTimeCode {
  UINT flags;
  INT timeBase;  // whole frames per second: 24, 25, 30, 60 ...
  INT hours;
  INT minutes;
  INT seconds;
  INT frames;
};
static_assert(sizeof(RovaTimeCode) == 24);

enum RovaVideoMemoryKind : INT {
  RovaVideoMemoryKind_System = 0,
  RovaVideoMemoryKind_D3D11Texture = 1,
};

struct IRovaVideoFrame : IUnknown {
  virtual RovaTimeCode GetTimeCode() noexcept = 0;
  virtual INT GetAttrA() noexcept = 0;
  virtual INT GetAttrB() noexcept = 0;
  virtual INT GetAttrC() noexcept = 0;
  virtual INT GetMemoryKind() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTimeCode(const RovaTimeCode* timeCode) noexcept = 0;
  virtual HRESULT SetAttrA(INT value) noexcept = 0;
  virtual HRESULT SetAttrB(INT value) noexcept = 0;
  virtual HRESULT SetAttrC(INT value) noexcept = 0;
  // The frame's own bag, not a copy.
  [[nodiscard]] virtual HRESULT GetUserData(IRovaUserData** out) noexcept = 0;
  // The frame's own record, not a copy. Changing it does not change the
  // storage; use IRovaVideoFrame2::ChangeFormat for that.
  [[nodiscard]] virtual HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept = 0;
  // A new frame of the same kind and format; with copyPixels also CopyTo.
  [[nodiscard]] virtual HRESULT Clone(IRovaVideoFrame** out, INT copyPixels) noexcept = 0;
  // Pixels and metadata into a frame of the same memory kind; E_FAIL for
  // the other kind.
  [[nodiscard]] virtual HRESULT CopyTo(IRovaVideoFrame* destination) noexcept = 0;

 protected:
  ~IRovaVideoFrame() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoFrame, "4DA0B886-C471-4FB0-9F98-132CC6ED15BD");

struct IRovaVideoFrame2 : IUnknown {
  // Takes over the format and re-creates the storage for it.
  [[nodiscard]] virtual HRESULT ChangeFormat(IRovaVideoInfo* format) noexcept = 0;

 protected:
  ~IRovaVideoFrame2() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoFrame2, "5C13DC12-DB44-4897-BC38-232D7F121556");

// All planes of a picture in one 16-byte-aligned buffer, one after another.
struct IRovaSystemMemoryVideoFrame : IUnknown {
  // S_OK new storage, S_FALSE when the present buffer is large enough (it
  // keeps its length). E_INVALIDARG for a width or height below 1;
  // E_OUTOFMEMORY, nothing changed, for a buffer past 2^31-1 bytes.
  [[nodiscard]] virtual HRESULT Allocate(UINT fourCC, INT width, INT height) noexcept = 0;
  virtual INT GetBufferSize() noexcept = 0;
  virtual BYTE* GetBufferPointer() noexcept = 0;
  virtual INT GetPlaneCount() noexcept = 0;
  // E_FAIL (pointer null) when the buffer and stride do not hold the whole
  // plane, as after a smaller ExchangeBuffer or a larger size set on the
  // frame's own format record.
  [[nodiscard]] virtual HRESULT GetPlanePointer(INT plane, BYTE** pointer) noexcept = 0;
  // Each output may be null.
  [[nodiscard]] virtual HRESULT GetPlaneLayout(INT plane, INT* width, INT* stride, INT* height) noexcept = 0;
  // Hands out the current buffer (with a reference) and holds the new one;
  // the format and stride stay as they are.
  virtual HRESULT ExchangeBuffer(IRovaBuffer* buffer, IRovaBuffer** previous) noexcept = 0;
  // E_FAIL without a buffer.
  [[nodiscard]] virtual HRESULT GetBuffer(IRovaBuffer** out) noexcept = 0;

 protected:
  ~IRovaSystemMemoryVideoFrame() = default;
};
PLATFORM_INTERFACE_ID(IRovaSystemMemoryVideoFrame, "540FF572-FBD3-4FE6-B1CA-328F0C568FBA");

// Direct access to the pixels of either kind of frame.
struct IRovaRawVideoBuffer : IUnknown {
  [[nodiscard]] virtual HRESULT Lock(BYTE** pointer, INT* pitch) noexcept = 0;
  virtual HRESULT Unlock() noexcept = 0;

 protected:
  ~IRovaRawVideoBuffer() = default;
};
PLATFORM_INTERFACE_ID(IRovaRawVideoBuffer, "41FFB42B-B197-4A39-B32F-213B49C363A8");

// The frame's buffer for reading only: unlike GetBufferPointer, a shared
// buffer (IRovaSharedBuffer) is not copied first. Null without a buffer.
PLATFORM_EXPORT const BYTE* GetRovaReadablePixels(IRovaSystemMemoryVideoFrame* frame);

PLATFORM_EXPORT HRESULT CreateRovaSystemMemoryVideoFrame(IRovaVideoFrame** out, IRovaVideoInfo* format,
                                                         IRovaLogger* logger);
