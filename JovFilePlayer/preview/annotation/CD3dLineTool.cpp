#include "JovFilePlayer/preview/annotation/CD3dLineTool.h"

#include <algorithm>

#include "platform/com/Boundary.h"
#include "platform/gfx/HostTriangleFan.h"

namespace {

constexpr DWORD kSolidPattern = 0xFFFFFFFFu;
// Two pixels on, two off, stretched by 5: 10-pixel dashes and gaps.
constexpr DWORD kDashPattern = 0x33333333u;
constexpr float kDashScale = 5.0f;

// 0xAABBGGRR to the device's 0xAARRGGBB, every byte kept as it is.
DWORD DeviceColourOf(DWORD colour) { return (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu); }

// The device locked through a handle of its own, for one piece of work. A
// handle made stale by a new device is replaced once.
class LockedDevice {
 public:
  explicit LockedDevice(IDirect3DDeviceManager9* manager) : manager_(manager) {
    result_ = Open();
    if (result_ == DXVA2_E_NEW_VIDEO_DEVICE) {
      Close();
      result_ = Open();
    }
  }
  LockedDevice(const LockedDevice&) = delete;
  LockedDevice& operator=(const LockedDevice&) = delete;
  ~LockedDevice() {
    if (device_) manager_->UnlockDevice(handle_, FALSE);
    Close();
  }

  HRESULT Result() const { return result_; }
  IDirect3DDevice9Ex* Device() const { return device_.Get(); }

 private:
  HRESULT Open() {
    const HRESULT hr = manager_->OpenDeviceHandle(&handle_);
    if (FAILED(hr)) return hr;
    opened_ = true;
    return manager_->LockDevice(handle_, device_.ReleaseAndGetAddressOf(), TRUE);
  }
  void Close() {
    // A stale handle may refuse to close; nothing else holds it.
    if (opened_) (void)manager_->CloseDeviceHandle(handle_);
    opened_ = false;
  }

  IDirect3DDeviceManager9* manager_;
  HANDLE handle_ = nullptr;
  bool opened_ = false;
  platform::ComPtr<IDirect3DDevice9Ex> device_;
  HRESULT result_ = E_FAIL;
};

}  // namespace

HRESULT CreateD3dLineTool(ID3dLineTool** tool, IDirect3DDeviceManager9* manager) {
  if (!tool || !manager) return E_POINTER;
  return platform::CreateComObject<CD3dLineTool>(
      tool, [](CD3dLineTool& created) { return created.Recreate(); }, manager);
}

CD3dLineTool::CD3dLineTool(IDirect3DDeviceManager9* manager) : manager_(manager) {}

HRESULT CD3dLineTool::Recreate() noexcept try {
  {
    const LockedDevice locked(manager_.Get());
    if (FAILED(locked.Result())) return locked.Result();
    platform::ComPtr<ID3DXLine> line;
    const HRESULT hr = D3DXCreateLine(locked.Device(), line.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    line_ = std::move(line);
  }
  HRESULT hr = line_->SetWidth(3.0f);
  if (SUCCEEDED(hr)) hr = line_->SetAntialias(TRUE);
  if (SUCCEEDED(hr)) hr = line_->SetGLLines(TRUE);
  if (SUCCEEDED(hr)) hr = line_->SetPattern(kSolidPattern);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CD3dLineTool::GetLine(ID3DXLine** line) noexcept {
  if (!line) return E_POINTER;
  if (!line_) return E_FAIL;
  line_.CopyTo(line);
  return S_OK;
}

HRESULT CD3dLineTool::DrawPolyline(const D3DXVECTOR2* points, UINT count, DWORD colour, float width, BOOL dashed,
                                   float offsetX, float offsetY) noexcept try {
  if (!line_) return E_FAIL;
  if (!points) return E_POINTER;
  shifted_.resize(count);
  for (UINT i = 0; i < count; ++i) shifted_[i] = {points[i].x + offsetX, points[i].y + offsetY};
  HRESULT hr = line_->SetWidth(width);
  if (SUCCEEDED(hr)) hr = line_->SetAntialias(TRUE);
  if (SUCCEEDED(hr)) hr = line_->SetGLLines(TRUE);
  if (SUCCEEDED(hr)) hr = line_->SetPattern(dashed ? kDashPattern : kSolidPattern);
  if (SUCCEEDED(hr) && dashed) hr = line_->SetPatternScale(kDashScale);
  if (FAILED(hr)) return hr;
  hr = line_->Begin();
  if (FAILED(hr)) return hr;
  hr = line_->Draw(shifted_.data(), count, DeviceColourOf(colour));
  const HRESULT ended = line_->End();
  return FAILED(hr) ? hr : ended;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CD3dLineTool::FillPolygon(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                                  float offsetY) noexcept try {
  return Fill(points, count, 0xFF000000u | DeviceColourOf(colour & 0x00FFFFFFu), offsetX, offsetY);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CD3dLineTool::FillPolygonAlpha(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                                       float offsetY, float alpha) noexcept try {
  const auto alphaByte = static_cast<DWORD>(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
  return Fill(points, count, alphaByte << 24 | DeviceColourOf(colour & 0x00FFFFFFu), offsetX, offsetY);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CD3dLineTool::Fill(const D3DXVECTOR2* points, UINT count, DWORD diffuse, float offsetX, float offsetY) {
  if (!points) return E_POINTER;
  if (count < 3) return E_INVALIDARG;
  std::vector<platform::gfx::ColouredVertex> vertices(count);
  for (UINT i = 0; i < count; ++i) vertices[i] = {points[i].x + offsetX, points[i].y + offsetY, 0.0f, 1.0f, diffuse};
  const LockedDevice locked(manager_.Get());
  if (FAILED(locked.Result())) return locked.Result();
  HRESULT hr = locked.Device()->SetFVF(platform::gfx::kColouredVertexFvf);
  if (FAILED(hr)) return hr;
  return locked.Device()->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, count - 2, vertices.data(),
                                          sizeof(platform::gfx::ColouredVertex));
}
