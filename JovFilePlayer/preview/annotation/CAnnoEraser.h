#pragma once
// The eraser's square under the mouse: a white square with a dark blue rim,
// 30 pixels from centre to side at 96 DPI.

#include "JovFilePlayer/preview/annotation/AnnoTypes.h"
#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"

class CAnnoEraser {
 public:
  explicit CAnnoEraser(AnnoScale scale) : radius_(30.0f * scale.x), scale_(scale) {}

  float Radius() const { return radius_; }
  const AnnoPoints& Outline() const { return outline_; }

  void UpdateAt(const RECT& drawRect, POINT point);
  void Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset) const;

 private:
  float radius_;
  AnnoPoint centre_{};
  AnnoPoints outline_;
  AnnoScale scale_;
};
