#pragma once
// Byte buffers and user data, the two small records that almost every media
// object carries.
// Threads: the records hold no locks; use each from one thread at a time. Only AddRef and Release are thread-safe.

#include "RovaLogger.h"
#include "platform/com/Export.h"

// A growable block of bytes with an aligned data pointer and a movable start
// offset. The visible content is GetLength() bytes at GetPointer().
struct IRovaBuffer : IUnknown {
  virtual BYTE* GetPointer() noexcept = 0;
  virtual INT GetLength() noexcept = 0;
  virtual INT GetCapacity() noexcept = 0;
  // E_INVALIDARG, nothing changed, for a negative offset.
  [[nodiscard]] virtual HRESULT SetOffset(INT offset) noexcept = 0;
  virtual INT GetOffset() noexcept = 0;
  // Resets the offset; grows (discarding the content) only past the capacity.
  [[nodiscard]] virtual HRESULT SetLength(INT length) noexcept = 0;
  // Discards the content and allocates length bytes.
  [[nodiscard]] virtual HRESULT Allocate(INT length) noexcept = 0;
  virtual void Free() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaBuffer** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaBuffer* destination) noexcept = 0;

 protected:
  ~IRovaBuffer() = default;
};
PLATFORM_INTERFACE_ID(IRovaBuffer, "F7F974B0-F384-4D24-8F46-CCE47A824A8C");

// A buffer over memory it shares with its maker (a decoder's picture), which
// must not change: every IRovaBuffer call that may hand out or change the
// bytes first gives the buffer a copy of its own, then works on that.
struct IRovaSharedBuffer : IUnknown {
  // The content for reading only, without the copy.
  virtual const BYTE* GetReadPointer() noexcept = 0;

 protected:
  ~IRovaSharedBuffer() = default;
};
PLATFORM_INTERFACE_ID(IRovaSharedBuffer, "0B8E5D2A-6C41-4F7E-9A35-7D2C1E84B6F0");

// Well-known user-data keys.
constexpr INT ROVA_USERDATA_PRESENTATION_TIME = 1004;  // 27 MHz ticks

// An ordered bag of 64-bit values keyed by 32-bit integers, in key order.
struct IRovaUserData : IUnknown {
  virtual INT GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAt(INT index, INT* key, UINT64* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveAt(INT index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetValue(INT key, UINT64* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetValue(INT key, UINT64 value) noexcept = 0;
  // S_FALSE when the key was absent.
  [[nodiscard]] virtual HRESULT Remove(INT key) noexcept = 0;
  virtual HRESULT Clear() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaUserData** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaUserData* destination) noexcept = 0;

 protected:
  ~IRovaUserData() = default;
};
PLATFORM_INTERFACE_ID(IRovaUserData, "AD6CB2AB-CE8D-403F-B583-4FC17AC6E1C3");

PLATFORM_EXPORT HRESULT CreateRovaBuffer(IRovaBuffer** out, INT size, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaUserData(IRovaUserData** out, IRovaLogger* logger);
