/*
 * Stands in for the real line tool: its three draw calls each append one entry to a public list
 * and report success, so a test can read the calls back in order. Nothing reaches a device, and a
 * request for the underlying line object fails. The points are copied out of the caller's array,
 * so an entry stays valid after the call returns.
 */
#pragma once
// A line tool that records what the annotation objects ask it to draw.

#include <vector>

#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"
#include "platform/com/ComObject.h"

struct RecordedDraw {
  enum Kind { kPolyline, kFill, kFillAlpha } kind;
  std::vector<D3DXVECTOR2> points;
  DWORD colour;
  // Only a polyline fills in width and dashed; both kinds of fill store 0 and FALSE.
  float width;
  BOOL dashed;
  float offsetX;
  float offsetY;
  // 0 for a polyline, 1 for a plain fill, the caller's value for kFillAlpha.
  float alpha;
};

class RecordingLineTool final : public platform::ComObject<ID3dLineTool> {
 public:
  HRESULT Recreate() noexcept override { return S_OK; }
  HRESULT GetLine(ID3DXLine**) noexcept override { return E_FAIL; }
  HRESULT DrawPolyline(const D3DXVECTOR2* points, UINT count, DWORD colour, float width, BOOL dashed, float offsetX,
                       float offsetY) noexcept override {
    draws.push_back({RecordedDraw::kPolyline, {points, points + count}, colour, width, dashed, offsetX, offsetY, 0});
    return S_OK;
  }
  HRESULT FillPolygon(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX,
                      float offsetY) noexcept override {
    draws.push_back({RecordedDraw::kFill, {points, points + count}, colour, 0, FALSE, offsetX, offsetY, 1});
    return S_OK;
  }
  HRESULT FillPolygonAlpha(const D3DXVECTOR2* points, UINT count, DWORD colour, float offsetX, float offsetY,
                           float alpha) noexcept override {
    draws.push_back({RecordedDraw::kFillAlpha, {points, points + count}, colour, 0, FALSE, offsetX, offsetY, alpha});
    return S_OK;
  }

  std::vector<RecordedDraw> draws;
};
