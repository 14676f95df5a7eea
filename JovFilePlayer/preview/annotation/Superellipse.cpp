/*
 * Builds a closed outline by walking four arcs clockwise in steps of 0.01, along y for the sides
 * and along x for top and bottom. Each arc uses the axis on which its curve is flatter, so
 * neighbouring points stay close. Reach supplies the other coordinate.
 */
#include "JovFilePlayer/preview/annotation/Superellipse.h"

#include <cmath>

namespace {

constexpr double kStep = 0.01;

// How far the curve reaches across from the axis at distance along it:
// semi * (1 - |distance / other|^n)^(1/n).
double Reach(double semi, double distance, double other, double n) {
  // Rounding can put distance just past other; the power of a negative base would then be NaN, so
  // it is held at 0.
  const double inner = 1.0 - std::pow(std::fabs(distance / other), n);
  return semi * std::pow(inner > 0.0 ? inner : 0.0, 1.0 / n);
}

}  // namespace

AnnoPoints SuperellipseOutline(AnnoPoint centre, double a, double b, double n) {
  const double cx = centre.x;
  const double cy = centre.y;
  auto at = [](double x, double y) { return AnnoPoint{static_cast<float>(x), static_cast<float>(y)}; };
  if (a <= 0.0 && b <= 0.0) return {};
  if (a <= 0.0 || b <= 0.0) return {at(cx - a, cy - b), at(cx + a, cy + b), at(cx - a, cy - b)};
  // The slope is ±1 at height g and width k from the centre; n must be above 1. With a = b = 1 and
  // n = 2 both are 0.707, giving 141 steps and 142 points an arc.
  const double g = b / std::pow(1.0 + std::pow(a / b, n / (n - 1.0)), 1.0 / n);
  const double k = a / std::pow(1.0 + std::pow(b / a, n / (n - 1.0)), 1.0 / n);
  // The 1e-9 keeps an exact multiple of the step from being floored one short.
  const auto rightSteps = static_cast<int>(std::floor(2.0 * g / kStep + 1e-9));
  const auto bottomSteps = static_cast<int>(std::floor(2.0 * k / kStep + 1e-9));
  AnnoPoints outline;
  outline.reserve(static_cast<std::size_t>(2 * (rightSteps + bottomSteps) + 5));
  for (int i = 0; i <= rightSteps; ++i) {
    const double y = cy - g + i * kStep;
    outline.push_back(at(cx + Reach(a, cy - y, b, n), y));
  }
  for (int i = 0; i <= bottomSteps; ++i) {
    const double x = cx + k - i * kStep;
    outline.push_back(at(x, cy + Reach(b, cx - x, a, n)));
  }
  for (int i = 0; i <= rightSteps; ++i) {
    const double y = cy + g - i * kStep;
    outline.push_back(at(cx - Reach(a, cy - y, b, n), y));
  }
  for (int i = 0; i <= bottomSteps; ++i) {
    const double x = cx - k + i * kStep;
    outline.push_back(at(x, cy - Reach(b, cx - x, a, n)));
  }
  outline.push_back(outline.front());
  return outline;
}
