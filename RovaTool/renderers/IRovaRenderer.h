#pragma once
// What a track window's renderer offers: it puts one picture at a time into
// the window, with modes for aspect, deinterlacing, repeated pictures, 3D
// halves and rotation. Internal to the tool library.
// Threads: RenderFrame runs on one render thread; the setters and getters
// may be called from any thread at any time and take effect at the next
// step that reads them.

#include "RovaVideoFrame.h"

struct IRovaRenderer : IUnknown {
  // frame may be null (black is shown). repeated: the picture was shown last
  // time already. insetPixels: a margin in window pixels on every side.
  [[nodiscard]] virtual HRESULT RenderFrame(IRovaVideoFrame* frame, UINT repeated, UINT insetPixels) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAspectMode(INT mode) noexcept = 0;
  virtual INT GetAspectMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDeinterlaceMode(INT code) noexcept = 0;
  virtual INT GetDeinterlaceMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPauseFieldMode(INT code) noexcept = 0;
  virtual INT GetPauseFieldMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT Set3DMode(INT mode) noexcept = 0;
  virtual INT Get3DMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRotation(INT degrees) noexcept = 0;
  virtual INT GetRotation() noexcept = 0;
  virtual ~IRovaRenderer() noexcept = default;
};
PLATFORM_INTERFACE_ID(IRovaRenderer, "864C8607-C479-4084-BA4F-A28D187036C7");
