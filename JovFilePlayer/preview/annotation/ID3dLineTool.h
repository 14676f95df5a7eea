#pragma once
// The drawing object of the annotation layers: anti-aliased polylines
// through the device's line object and filled polygons as triangle fans,
// on the Direct3D 9 device that a DXVA2 device manager hands out.

#include "platform/com/Unknown.h"
#include "platform/gfx/D3DX9Line.h"
#include "platform/gfx/Dxva2DeviceManager.h"

struct ID3dDrawTool : IUnknown {
  // Makes the line object anew on the manager's current device.
  [[nodiscard]] virtual HRESULT Recreate() noexcept = 0;

 protected:
  ~ID3dDrawTool() = default;
};

// Colours: DrawPolyline takes 0xAABBGGRR, the fills 0x00BBGGRR (the top
// byte ignored). Points are pixel positions in the device's back buffer,
// shifted by the offset.
struct ID3dLineTool : ID3dDrawTool {
  // S_OK with a reference added; E_FAIL without a line object.
  [[nodiscard]] virtual HRESULT GetLine(ID3DXLine** line) noexcept = 0;
  // One connected polyline of width pixels, dashed 10 on, 10 off when
  // asked, blended over the pixels beneath. Returns what the line object
  // answered.
  [[nodiscard]] virtual HRESULT DrawPolyline(const D3DXVECTOR2* points, UINT count, DWORD colour, float width,
                                             BOOL dashed, float offsetX, float offsetY) noexcept = 0;
  // The polygon as a fan around its first point, opaque, written over the
  // pixels beneath (alpha included).
  [[nodiscard]] virtual HRESULT FillPolygon(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                                            float offsetY) noexcept = 0;
  // The same with the alpha (0 to 1) written in place of the pixels' own.
  [[nodiscard]] virtual HRESULT FillPolygonAlpha(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                                                 float offsetY, float alpha) noexcept = 0;

 protected:
  ~ID3dLineTool() = default;
};
PLATFORM_INTERFACE_ID(ID3dLineTool, "96E81DE0-B02A-45E9-9DB1-C7744DECBE88");

// Made over manager, whose device must be set; fails with Recreate's
// result when the line object cannot be made.
HRESULT CreateD3dLineTool(ID3dLineTool** tool, IDirect3DDeviceManager9* manager);
