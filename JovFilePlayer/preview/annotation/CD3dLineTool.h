#pragma once
// The line tool over a device manager. Used from one thread at a time (the
// overlay's render thread, under its layer's lock); the manager's device
// lock keeps the fills apart from other users of the device.

#include <vector>

#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CD3dLineTool final : public platform::ComObject<ID3dLineTool> {
 public:
  explicit CD3dLineTool(IDirect3DDeviceManager9* manager);

  HRESULT Recreate() noexcept override;
  HRESULT GetLine(ID3DXLine** line) noexcept override;
  HRESULT DrawPolyline(const D3DXVECTOR2* points, UINT count, DWORD colour, float width, BOOL dashed, float offsetX,
                       float offsetY) noexcept override;
  HRESULT FillPolygon(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                      float offsetY) noexcept override;
  HRESULT FillPolygonAlpha(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX, float offsetY,
                           float alpha) noexcept override;

 private:
  [[nodiscard]] HRESULT Fill(const D3DXVECTOR2* points, UINT count, DWORD diffuse, float offsetX, float offsetY);

  platform::ComPtr<ID3DXLine> line_;
  const platform::ComPtr<IDirect3DDeviceManager9> manager_;
  std::vector<D3DXVECTOR2> shifted_;  // kept: strokes are drawn many times a second
};
