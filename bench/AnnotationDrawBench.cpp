// Draws 200 mixed annotation objects (freehand strokes, lines, arrows,
// rectangles, ellipses, points, mask rectangles) into a 1920x1080 layer
// through the line tool on the host device, and replays exactly the same
// polylines and fans with QPainter on a picture of the same format, in the
// same run: the peer is QPainter without the device, manager and line
// object between. Prints the time of one layer each and the ratio, medians
// of alternating rounds with their spread; the line tool should keep at
// least 0.8 of QPainter's speed.

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "JovFilePlayer/preview/annotation/CDotStroke.h"
#include "JovFilePlayer/preview/annotation/CFillStroke.h"
#include "JovFilePlayer/preview/annotation/CFreeStroke.h"
#include "JovFilePlayer/preview/annotation/CLineStroke.h"
#include "JovFilePlayer/preview/annotation/CRectStroke.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/Dxva2DeviceManager.h"
#include "platform/gfx/HostD3D9.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 200;
constexpr int kRounds = 15;
constexpr RECT kArea{0, 0, kWidth, kHeight};
constexpr RECT kNoOffset{0, 0, 0, 0};
constexpr AnnoScale kScale{1.0f, 1.0f};

// A point that wanders over the layer, the same in every run.
POINT Spot(int i, int salt) {
  // Wraps into 200..1719 across and 200..879 down, so starting points keep clear of the edges.
  // Spot(3, 1) is 1322 % 1520 + 200 = 1522 across and 722 % 680 + 200 = 242 down.
  return {static_cast<LONG>((i * 397 + salt * 131) % (kWidth - 400) + 200),
          static_cast<LONG>((i * 211 + salt * 89) % (kHeight - 400) + 200)};
}

std::vector<std::shared_ptr<IAnnoObject>> MakeObjects() {
  std::vector<std::shared_ptr<IAnnoObject>> objects;
  for (int i = 0; i < kObjects; ++i) {
    const int colour = i % 8;
    const int thickness = i % 3;
    const int semi = i % 5 == 0;
    const POINT from = Spot(i, 1);
    const POINT to{from.x + 60 + (i * 37) % 300, from.y + 40 + (i * 53) % 200};
    std::shared_ptr<IAnnoObject> object;
    // The remainder picks the kind. 200 objects are 28 full cycles and 4 more, so kinds 0 to 3
    // occur 29 times and 4 to 6 occur 28 times. Colour, thickness and semi run on cycles of 8, 3
    // and 5, so they mix with the kinds.
    switch (i % 7) {
      case 0: {
        auto stroke = std::make_shared<CFreeStroke>(kScale, colour, thickness, semi, 0);
        // The one kind that needs moves in between: 39 steps of 8 pixels along a sine wave reach
        // 312, and EndAt finishes at 320, back at the starting height.
        stroke->BeginAt(kArea, from);
        for (int k = 1; k < 40; ++k)
          stroke->MoveTo(kArea, {from.x + k * 8, from.y + static_cast<LONG>(40 * std::sin(k * 0.4))});
        stroke->EndAt(kArea, {from.x + 320, from.y});
        object = stroke;
        break;
      }
      case 1:
      case 2:
        object = std::make_shared<CLineStroke>(kScale, colour, thickness, semi, 0, i % 7 == 2);
        break;
      case 3:
      case 4:
        object = std::make_shared<CRectStroke>(kScale, colour, thickness, semi, 0, i % 7 == 4);
        break;
      case 5:
        object = std::make_shared<CDotStroke>(kScale, colour, thickness, semi, 0);
        break;
      default:
        object = std::make_shared<CFillStroke>(kScale, colour, semi, 0);
        break;
    }
    // Freehand strokes were already begun and ended in their own case; a second pair here would
    // feed them input again. The other kinds are set by two points alone.
    if (i % 7 != 0) {
      object->BeginAt(kArea, from);
      object->EndAt(kArea, to);
    }
    objects.push_back(object);
  }
  return objects;
}

// One call the objects made, kept to replay with QPainter.
struct Call {
  bool fill;
  std::vector<D3DXVECTOR2> points;
  DWORD colour;  // as the line tool got it
  float width;
  BOOL dashed;
  float offsetX;
  float offsetY;
  // Opacity of a fill; polylines store 1.0 here and take theirs from the top byte of colour in
  // Replay.
  float alpha;
};

// Takes the line tool's place so that the objects' own Draw code yields the geometry to replay.
// The points are copied into a vector, since the caller's array need not outlive the call.
class CallRecorder final : public platform::ComObject<ID3dLineTool> {
 public:
  HRESULT Recreate() noexcept override { return S_OK; }
  HRESULT GetLine(ID3DXLine**) noexcept override { return E_FAIL; }
  HRESULT DrawPolyline(const D3DXVECTOR2* points, UINT count, DWORD colour, float width, BOOL dashed, float offsetX,
                       float offsetY) noexcept override {
    calls.push_back({false, {points, points + count}, colour, width, dashed, offsetX, offsetY, 1.0f});
    return S_OK;
  }
  HRESULT FillPolygon(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                      float offsetY) noexcept override {
    return FillPolygonAlpha(points, count, colour, offsetX, offsetY, 1.0f);
  }
  HRESULT FillPolygonAlpha(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX, float offsetY,
                           float alpha) noexcept override {
    calls.push_back({true, {points, points + count}, colour, 0, FALSE, offsetX, offsetY, alpha});
    return S_OK;
  }

  std::vector<Call> calls;
};

// Red sits in the lowest byte: 0x80FF4020 gives red 32, green 64, blue 255. The top byte is not
// read here, because fills take their alpha from a separate float and polylines pass the top byte
// in themselves.
QColor ColourOf(DWORD abgr, int alpha) {
  return QColor(static_cast<int>(abgr & 0xFF), static_cast<int>(abgr >> 8 & 0xFF), static_cast<int>(abgr >> 16 & 0xFF),
                alpha);
}

// The same polylines and fans straight onto a picture: anti-aliased pens
// blended over it, fills written in place, Direct3D 9's pixel centres.
void Replay(const std::vector<Call>& calls, QImage& picture) {
  QPainter painter(&picture);
  // Qt puts whole coordinates on pixel corners, Direct3D 9 on centres, so a point at 10 has to be
  // painted at 10.5.
  painter.translate(0.5, 0.5);
  for (const Call& call : calls) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(call.points.size()));
    for (const D3DXVECTOR2& p : call.points) polygon.append(QPointF(p.x + call.offsetX, p.y + call.offsetY));
    if (call.fill) {
      // The painter keeps its state between calls, and fills and lines come mixed, so both
      // branches set the hint, mode, pen and brush anew.
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.setPen(Qt::NoPen);
      painter.setBrush(ColourOf(call.colour, static_cast<int>(call.alpha * 255.0f)));
      painter.drawPolygon(polygon);
    } else {
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      QPen pen(ColourOf(call.colour, static_cast<int>(call.colour >> 24)), call.width, Qt::SolidLine, Qt::FlatCap,
               Qt::BevelJoin);
      // Qt counts dashes in pen widths, not pixels. Dividing by the width keeps dashes and gaps at
      // 10 pixels: at width 4 the pattern is 2.5, and 2.5 x 4 = 10.
      if (call.dashed) pen.setDashPattern({10.0 / call.width, 10.0 / call.width});
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(polygon);
    }
  }
}

}  // namespace

int main() {
  platform::ComPtr<IDirect3D9Ex> d3d;
  platform::ComPtr<IDirect3DDevice9Ex> device;
  platform::ComPtr<IDirect3DDeviceManager9> manager;
  platform::ComPtr<ID3dLineTool> tool;
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = kWidth;
  parameters.BackBufferHeight = kHeight;
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  // The clearing step before each timed draw locks the back buffer, which Direct3D 9 allows only
  // with this flag.
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  UINT token = 0;
  // Each step needs the ones before it. The manager accepts the device only with the token it
  // handed out itself, and the line tool is built on a manager that already has its device.
  if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d.ReleaseAndGetAddressOf())) ||
      FAILED(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters,
                                 nullptr, device.ReleaseAndGetAddressOf())) ||
      FAILED(DXVA2CreateDirect3DDeviceManager9(&token, manager.ReleaseAndGetAddressOf())) ||
      FAILED(manager->ResetDevice(device.Get(), token)) ||
      FAILED(CreateD3dLineTool(tool.ReleaseAndGetAddressOf(), manager.Get()))) {
    std::fprintf(stderr, "no host device or line tool\n");
    return 1;
  }
  const auto objects = MakeObjects();
  CallRecorder recorder;
  // The recorder lives on the stack. Holding a reference keeps balanced AddRef and Release calls
  // during drawing from taking the count to zero.
  recorder.AddRef();
  for (const auto& object : objects) object->Draw(&recorder, kArea, kNoOffset, FALSE, 1.0);
  std::size_t fills = 0;
  for (const Call& call : recorder.calls) fills += call.fill ? 1 : 0;

  platform::ComPtr<IDirect3DSurface9> backBuffer;
  bench::Require(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()),
                 "GetBackBuffer");
  QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        // Cleared before the clock starts, as the peer's picture is.
        D3DLOCKED_RECT locked{};
        // Locking waits until the fill is done, so its cost does not leak into the timed part.
        if (FAILED(device->ColorFill(backBuffer.Get(), nullptr, 0)) ||
            FAILED(backBuffer->LockRect(&locked, nullptr, 0)) || FAILED(backBuffer->UnlockRect()))
          return -1.0;
        return bench::TimedMs([&] {
          device->BeginScene();
          for (const auto& object : objects) object->Draw(tool.Get(), kArea, kNoOffset, FALSE, 1.0);
          bench::Require(device->EndScene(), "EndScene");
        });
      },
      [&] {
        picture.fill(0u);
        return bench::TimedMs([&] { Replay(recorder.calls, picture); });
      });

  std::printf("%d objects: %zu polylines and %zu fans into a %dx%d layer\n", kObjects, recorder.calls.size() - fills,
              fills, kWidth, kHeight);
  const bench::RoundsTable table("ms", kRounds, 40);
  char note[80];
  // The rounds are times, so the ratio is inverted to get a speed: taking 1.25 times as long is a
  // speed of 0.8, just enough. A failed run gives 0, and the note then reads MISSED.
  const double speed = rounds.Failed() ? 0 : 1 / rounds.Ratio().median;
  std::snprintf(note, sizeof note, "speed %.2f of the peer's, target 0.8: %s", speed, speed >= 0.8 ? "met" : "MISSED");
  table.Row("layer through the line tool", rounds, "QPainter directly", note);
  // A missed target still exits with 0; only a failed run gives 1.
  return rounds.Failed() ? 1 : 0;
}
