/*
 * Draws a triangle fan by scan conversion on the CPU. DrawTriangleFan splits the fan into
 * triangles around the first vertex, and FillTriangle walks the pixel rows of each, asking
 * CrossingAt where the edges meet the row and filling the span between. Spans are clipped to the
 * surface, and either winding fills.
 */
#include "platform/gfx/HostTriangleFan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::gfx {
namespace {

struct Point {
  double x;
  double y;
};

// Where the edge from a to b meets the row at y, or nothing when it does
// not span it (rows on the lower end belong to the edge below).
[[nodiscard]] bool CrossingAt(const Point& a, const Point& b, double y, double& x) {
  const Point& top = a.y < b.y ? a : b;
  const Point& bottom = a.y < b.y ? b : a;
  // This also rejects horizontal edges, where top.y equals bottom.y, so the division below never
  // has a zero divisor.
  if (!(y >= top.y && y < bottom.y)) return false;
  x = top.x + (y - top.y) * (bottom.x - top.x) / (bottom.y - top.y);
  return true;
}

void FillTriangle(const SurfaceView& target, const Point (&corner)[3], std::uint32_t colour) {
  const double low = std::min({corner[0].y, corner[1].y, corner[2].y});
  const double high = std::max({corner[0].y, corner[1].y, corner[2].y});
  const auto height = static_cast<double>(target.layout.height);
  const auto width = static_cast<double>(target.layout.width);
  // Rounding both ends up gives the half-open range: corners from y 1.5 to 4 cover rows 2 and 3,
  // but not 4.
  const double firstRow = std::max(0.0, std::ceil(low));
  const double endRow = std::min(height, std::ceil(high));
  for (double y = firstRow; y < endRow; ++y) {
    double left = width;
    double right = 0.0;
    int crossings = 0;
    for (int i = 0; i < 3; ++i) {
      double x = 0.0;
      if (!CrossingAt(corner[i], corner[(i + 1) % 3], y, x)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      ++crossings;
    }
    // A row inside the triangle meets two edges; with fewer there is no span to fill.
    if (crossings < 2) continue;
    // Clamping comes before the casts to size_t, so coordinates off the surface never become
    // offsets.
    const double from = std::max(0.0, std::ceil(left));
    const double to = std::min(width, std::ceil(right));
    if (from >= to) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(target.data + static_cast<std::size_t>(y) * target.layout.pitch);
    std::fill(row + static_cast<std::size_t>(from), row + static_cast<std::size_t>(to), colour);
  }
}

}  // namespace

HRESULT DrawTriangleFan(const SurfaceView& target, const ColouredVertex* vertices, UINT primitives) {
  if (!vertices || !IsRgbFormat(target.layout.format)) return D3DERR_INVALIDCALL;
  const Point centre{vertices[0].x, vertices[0].y};
  // Triangle i takes vertices i and i + 1, so the last one reads vertices[primitives + 1].
  for (UINT i = 1; i <= primitives; ++i) {
    const Point triangle[3]{centre, {vertices[i].x, vertices[i].y}, {vertices[i + 1].x, vertices[i + 1].y}};
    FillTriangle(target, triangle, vertices[0].diffuse);
  }
  return S_OK;
}

}  // namespace platform::gfx
