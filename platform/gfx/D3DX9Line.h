#pragma once
// The Direct3D 9 extension library's line object: anti-aliased, patterned
// polylines drawn onto the back buffer of the device it was made on. The host
// line (HostD3DXLine.cpp) draws them with QPainter, with Direct3D 9's pixel
// centres on whole coordinates, blended over the pixels beneath.

#include "platform/gfx/D3D9.h"

struct D3DXVECTOR2 {
  float x;
  float y;
};

struct ID3DXLine : IUnknown {
  // Begin and End bracket several Draw calls; a Draw outside them brackets
  // itself.
  [[nodiscard]] virtual HRESULT Begin() noexcept = 0;
  // One connected polyline through count (at least 2) points in 0xAARRGGBB.
  [[nodiscard]] virtual HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR colour) noexcept = 0;
  virtual HRESULT End() noexcept = 0;
  // 32 bits from the lowest, each drawn (1) or left (0) for the pattern
  // scale's length in pixels; 0xFFFFFFFF is solid.
  [[nodiscard]] virtual HRESULT SetPattern(DWORD pattern) noexcept = 0;
  virtual DWORD GetPattern() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatternScale(float scale) noexcept = 0;
  virtual float GetPatternScale() noexcept = 0;
  // The width in pixels, above 0.
  [[nodiscard]] virtual HRESULT SetWidth(float width) noexcept = 0;
  virtual float GetWidth() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAntialias(BOOL on) noexcept = 0;
  virtual BOOL GetAntialias() noexcept = 0;
  // OpenGL-style wide lines. QPainter always measures the width across the
  // line, so the flag is kept for the caller and changes nothing drawn.
  [[nodiscard]] virtual HRESULT SetGLLines(BOOL on) noexcept = 0;
  virtual BOOL GetGLLines() noexcept = 0;

 protected:
  ~ID3DXLine() = default;
};
PLATFORM_INTERFACE_ID(ID3DXLine, "D379BA7F-9042-4AC4-9F5E-58192A4C6BD8");

[[nodiscard]] HRESULT D3DXCreateLine(IDirect3DDevice9Ex* device, ID3DXLine** line);
