#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <optional>

#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3DX9Line.h"
#include "platform/gfx/HostSurface9.h"
#include "platform/gfx/RgbSurfaceImage.h"

namespace platform::gfx {
namespace {

constexpr DWORD kSolid = 0xFFFFFFFFu;

// The pattern as QPainter's dashes (drawn, left, drawn, ... in units of the
// pen width) starting at the first drawn bit, and how far into them the
// line starts.
struct Dashes {
  QList<qreal> lengths;
  qreal offset = 0;
};

// Walks the 32 pattern bits cyclically from the lowest set bit and turns each run of equal bits
// into one length. The pattern must not be 0, or the search for a set bit finds none; Draw keeps
// that case out. With 0x0000FF00, scale 1 and width 2, the first set bit is 8, the runs are 8 and
// 24, so the lengths are 4 and 12.
Dashes DashesOf(DWORD pattern, float scale, float width) {
  int first = 0;
  while (!(pattern >> first & 1u)) ++first;
  Dashes dashes;
  bool drawn = true;
  int run = 0;
  for (int i = 0; i < 32; ++i) {
    const bool bit = (pattern >> ((first + i) % 32) & 1u) != 0;
    if (bit != drawn) {
      dashes.lengths.push_back(qreal(run) * scale / width);
      drawn = bit;
      run = 0;
    }
    ++run;
  }
  dashes.lengths.push_back(qreal(run) * scale / width);
  // The line starts at bit 0, which lies 32 - first bits after the first drawn bit. For first = 8
  // that is 24 bits: past the 8 drawn ones and 16 into the gap. The modulo makes it 0 when bit 0
  // itself is drawn.
  dashes.offset = qreal((32 - first) % 32) * scale / width;
  return dashes;
}

class HostD3DXLine final : public ComObject<ID3DXLine> {
 public:
  explicit HostD3DXLine(IDirect3DDevice9Ex* device) : device_(device) {}

  HRESULT Begin() noexcept override try {
    if (painter_) return D3DERR_INVALIDCALL;
    ComPtr<IDirect3DSurface9> backBuffer;
    HRESULT hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IHostSurfaceMemory> holder;
    IHostSurfaceMemory* memory = HostMemoryOf(backBuffer.Get(), holder);
    if (!memory) return D3DERR_INVALIDCALL;
    const HostSurfaceLayout& layout = memory->Layout();
    target_ = RgbSurfaceImage(memory->Data(), layout.width, layout.height, layout.pitch, layout.format);
    if (target_.isNull()) return D3DERR_INVALIDCALL;
    backBuffer_ = std::move(backBuffer);
    painter_.emplace(&target_);
    painter_->setRenderHint(QPainter::Antialiasing, antialias_ != FALSE);
    // Direct3D 9 puts pixel centres on whole coordinates, QPainter half a
    // pixel further on.
    painter_->translate(0.5, 0.5);
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR colour) noexcept override try {
    if (!vertices || count < 2) return D3DERR_INVALIDCALL;
    const bool bracketed = painter_.has_value();
    if (!bracketed) {
      const HRESULT hr = Begin();
      if (FAILED(hr)) return hr;
    }
    if (pattern_ != 0) {
      QPolygonF polyline;
      polyline.reserve(static_cast<qsizetype>(count));
      for (DWORD i = 0; i < count; ++i) polyline.append(QPointF(vertices[i].x, vertices[i].y));
      QPen pen(QColor::fromRgba(colour), width_, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
      if (pattern_ != kSolid) {
        const Dashes dashes = DashesOf(pattern_, patternScale_, width_);
        pen.setDashPattern(dashes.lengths);
        pen.setDashOffset(dashes.offset);
      }
      painter_->setPen(pen);
      painter_->drawPolyline(polyline);
    }
    return bracketed ? S_OK : End();
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT End() noexcept override {
    if (!painter_) return D3DERR_INVALIDCALL;
    painter_.reset();
    target_ = QImage();
    backBuffer_ = nullptr;
    return S_OK;
  }

  HRESULT SetPattern(DWORD pattern) noexcept override {
    pattern_ = pattern;
    return S_OK;
  }
  DWORD GetPattern() noexcept override { return pattern_; }

  HRESULT SetPatternScale(float scale) noexcept override {
    if (!(scale > 0.0f)) return D3DERR_INVALIDCALL;
    patternScale_ = scale;
    return S_OK;
  }
  float GetPatternScale() noexcept override { return patternScale_; }

  HRESULT SetWidth(float width) noexcept override {
    if (!(width > 0.0f)) return D3DERR_INVALIDCALL;
    width_ = width;
    return S_OK;
  }
  float GetWidth() noexcept override { return width_; }

  HRESULT SetAntialias(BOOL on) noexcept override try {
    antialias_ = on;
    if (painter_) painter_->setRenderHint(QPainter::Antialiasing, on != FALSE);
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  BOOL GetAntialias() noexcept override { return antialias_; }

  HRESULT SetGLLines(BOOL on) noexcept override {
    glLines_ = on;
    return S_OK;
  }
  BOOL GetGLLines() noexcept override { return glLines_; }

 private:
  const ComPtr<IDirect3DDevice9Ex> device_;
  DWORD pattern_ = kSolid;
  float patternScale_ = 1.0f;
  float width_ = 1.0f;
  BOOL antialias_ = FALSE;
  BOOL glLines_ = FALSE;
  // Between Begin and End: the back buffer, its pixels and the painter on them.
  ComPtr<IDirect3DSurface9> backBuffer_;
  QImage target_;
  // Declared after the image so that it is destroyed first when the object goes away inside an
  // open bracket.
  std::optional<QPainter> painter_;
};

}  // namespace
}  // namespace platform::gfx

HRESULT D3DXCreateLine(IDirect3DDevice9Ex* device, ID3DXLine** line) {
  if (!device || !line) return D3DERR_INVALIDCALL;
  return platform::CreateComObject<platform::gfx::HostD3DXLine>(line, platform::NoInit{}, device);
}
