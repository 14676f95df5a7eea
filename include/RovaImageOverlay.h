#pragma once
// Image overlays (a still image drawn over a picture), the ordered overlay
// list every video frame owns, and frame tuples (one frame per track).
// Threads: no locks; use each from one thread at a time (only AddRef and Release are thread-safe).

#include "RovaVideoFrame.h"

constexpr int ROVA_IMAGE_OVERLAY_PATH_LENGTH = 1024;

struct RovaImageOverlayParam {
  wchar_t filePath[ROVA_IMAGE_OVERLAY_PATH_LENGTH];  // terminated
  INT x;
  INT y;
  INT fit;     // 1 scales the image to the picture, 0 places it unscaled at x, y
  INT enable;  // non-zero shows the overlay
  BYTE reserved[32];
};

struct IRovaImageOverlay : IUnknown {
  // Null changes nothing. E_INVALIDARG, nothing changed, when the path has
  // no terminator.
  [[nodiscard]] virtual HRESULT SetParam(const RovaImageOverlayParam* param) noexcept = 0;
  // The overlay's own description, valid until the next SetParam or the
  // overlay's end; E_NOINTERFACE when none was set.
  [[nodiscard]] virtual HRESULT GetParam(const RovaImageOverlayParam** param) noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaImageOverlay** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaImageOverlay* destination) noexcept = 0;

 protected:
  ~IRovaImageOverlay() = default;
};
PLATFORM_INTERFACE_ID(IRovaImageOverlay, "8931D41E-3789-48B4-96C8-3021D8ECA5A7");

// Entries may be empty (null).
struct IRovaVideoFrameOverlayControl : IUnknown {
  [[nodiscard]] virtual HRESULT Add(IRovaImageOverlay* overlay) noexcept = 0;
  virtual INT GetCount() noexcept = 0;
  // E_INVALIDARG outside 0..count-1, E_NOINTERFACE for an empty entry.
  [[nodiscard]] virtual HRESULT GetAt(INT index, IRovaImageOverlay** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveAt(INT index) noexcept = 0;
  virtual HRESULT Clear() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaVideoFrameOverlayControl** out) noexcept = 0;
  // The destination gets copies of the overlays, not shared ones.
  [[nodiscard]] virtual HRESULT CopyTo(IRovaVideoFrameOverlayControl* destination) noexcept = 0;

 protected:
  ~IRovaVideoFrameOverlayControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoFrameOverlayControl, "B0DFEAFA-5CB3-4F4D-9E14-D19C6CFD8DA8");

// A fixed set of frames, one per track, with a 64-bit tag. Entries may be
// empty (a track without a picture).
struct IRovaVideoFrameTuple : IUnknown {
  virtual INT GetCount() noexcept = 0;
  // E_INVALIDARG outside 0..count-1, E_NOINTERFACE for an empty entry.
  [[nodiscard]] virtual HRESULT GetAt(INT index, IRovaVideoFrame** out) noexcept = 0;
  virtual UINT64 GetTag() noexcept = 0;
  virtual HRESULT SetTag(UINT64 tag) noexcept = 0;

 protected:
  ~IRovaVideoFrameTuple() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoFrameTuple, "FA33BC93-F58D-4A98-A492-884BF16DCB8E");

PLATFORM_EXPORT HRESULT CreateRovaImageOverlay(IRovaImageOverlay** out, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaVideoFrameOverlayControl(IRovaVideoFrameOverlayControl** out, IRovaLogger* logger);
// Takes the first count pointers of frames, each with a reference when not null.
PLATFORM_EXPORT HRESULT CreateRovaVideoFrameTuple(IRovaVideoFrameTuple** out, INT count, IRovaVideoFrame** frames,
                                                  IRovaLogger* logger);
