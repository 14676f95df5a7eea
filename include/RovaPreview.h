#pragma once
// The preview host: one preview window with a track window per track (at
// most four), placed by a layout code, and its "PreviewThread", which pulls
// one frame tuple at a time from a frame source, has every track window draw
// its frame and then reports it shown.
// Threads: the preview's windows belong to the thread that built them (the
// UI thread); the window operations lock, GetTrackRect, TrackFromPoint, the
// layout and the controls may be called from any thread. The frame source is
// called on the preview thread only.

#include "RovaImageOverlay.h"
#include "RovaLogger.h"
#include "RovaVideoInfo.h"
#include "platform/com/Export.h"
#include "platform/com/Unknown.h"
#include "platform/gfx/D3D11.h"
#include "platform/ui/Handle.h"
#include "platform/win/Records.h"

struct IRovaPreviewVideoCallback : IUnknown {
  // S_OK with one reference on *tuple; a failure when there is nothing to
  // show now. With wait it sleeps until a tuple is due, for about a frame
  // when none comes, and through a pause or reset: the preview's thread asks
  // again at once after a failure, and only a source being stopped, whose
  // preview's thread stops next, refuses at once. repeated is 0 at entry and
  // 1 when the tuple is the one drawn last. data is the pointer the source
  // gave with the callback.
  [[nodiscard]] virtual HRESULT GetVideoFrame(IRovaVideoFrameTuple** tuple, INT wait, INT* repeated,
                                              void* data) noexcept = 0;
  // Every track window has drawn the tuple answered last.
  virtual HRESULT FrameShown() noexcept = 0;

 protected:
  ~IRovaPreviewVideoCallback() = default;
};

// One track of the preview, in track order. The record belongs to the
// caller; a null format may be filled with a copy of the first track's.
struct RovaPreviewTrackParam {
  IRovaVideoInfo* format;  // may be null
  ID3D11Device* device;    // may be null
};

// Layout codes: 0 to 3 main track with small pictures over it, 16 to 19 main
// track with a column, 32 to 35 one track alone, the equal split.
constexpr INT ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT = 0x10000000;

struct IRovaPreview : IUnknown {
  // A parent makes the preview window its child; null a popup again. E_FAIL
  // without a window.
  [[nodiscard]] virtual HRESULT SetParentWindow(HWND parent) noexcept = 0;
  // In screen coordinates; E_FAIL without a window.
  [[nodiscard]] virtual HRESULT GetWindowRect(RECT* rect) noexcept = 0;
  // min(capacity, tracks) rectangles in the window's client coordinates and
  // their number (count may be null); S_FALSE when capacity is below the
  // track count.
  [[nodiscard]] virtual HRESULT GetTrackRect(INT capacity, RECT* rects, INT* count) noexcept = 0;
  [[nodiscard]] virtual HRESULT TrackFromPoint(INT x, INT y, INT* track) noexcept = 0;
  // keepAspect narrows the rectangle to the first track's display aspect.
  [[nodiscard]] virtual HRESULT SetWindowPosition(INT x, INT y, INT width, INT height, INT keepAspect) noexcept = 0;
  // Builds the preview window and one track window per record (at most
  // four, else E_INVALIDARG), with the source of the frame tuples.
  [[nodiscard]] virtual HRESULT CreatePreviewParentWindow(INT count, RovaPreviewTrackParam* params,
                                                          IRovaPreviewVideoCallback* source, void* data) noexcept = 0;
  virtual HRESULT DestroyWindows() noexcept = 0;
  // E_FAIL when the preview thread cannot start.
  [[nodiscard]] virtual HRESULT StartThread() noexcept = 0;
  // Stops the preview thread and paints the window black.
  virtual HRESULT StopThread() noexcept = 0;
  virtual HRESULT SetLayout(INT code) noexcept = 0;
  virtual INT GetLayout() noexcept = 0;

 protected:
  ~IRovaPreview() = default;
};
PLATFORM_INTERFACE_ID(IRovaPreview, "E4D5E4DE-3F6B-480B-B6BF-CFC038B1F575");

// Per track 0 to 3: an aspect value that is stored only.
struct IRovaPreviewAspectControl : IUnknown {
  [[nodiscard]] virtual HRESULT Set(INT track, INT value) noexcept = 0;
  // -1 for a track outside 0 to 3.
  virtual INT Get(INT track) noexcept = 0;

 protected:
  ~IRovaPreviewAspectControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaPreviewAspectControl, "9CB1625E-E8A9-4414-B4CB-F3802ACE2FB3");

// Per track 0 to 3: the deinterlace code (A) and the pause-field code (B),
// passed to the track's renderer.
struct IRovaPreviewFieldControl : IUnknown {
  [[nodiscard]] virtual HRESULT SetA(INT track, INT code) noexcept = 0;
  virtual INT GetA(INT track) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetB(INT track, INT code) noexcept = 0;
  virtual INT GetB(INT track) noexcept = 0;

 protected:
  ~IRovaPreviewFieldControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaPreviewFieldControl, "B42D280C-332B-4F10-A1FE-BD2138597F4F");

// The 3D mode of a track's renderer.
struct IRovaPreview3DControl : IUnknown {
  [[nodiscard]] virtual HRESULT Set(INT track, INT mode) noexcept = 0;
  virtual INT Get(INT track) noexcept = 0;

 protected:
  ~IRovaPreview3DControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaPreview3DControl, "6B65C472-12B3-45AE-87B0-B29C29A6BD88");

// The rotation in degrees of a track's renderer.
struct IRovaPreviewRotationControl : IUnknown {
  [[nodiscard]] virtual HRESULT Set(INT track, INT degrees) noexcept = 0;
  virtual INT Get(INT track) noexcept = 0;

 protected:
  ~IRovaPreviewRotationControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaPreviewRotationControl, "E5C84280-FAE7-4A4A-9EAC-C4F3501F7CF6");

// flags go to every track's renderer (bits 0x1 and 0x4).
PLATFORM_EXPORT HRESULT CreateRovaPreview(IRovaPreview** out, INT flags, IRovaLogger* logger);
