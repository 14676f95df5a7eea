#pragma once
// A straight line, or an arrow with its head at the end: always 40 evenly
// spaced points from start to end, then the head as a separate run.

#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"

class CLineStroke final : public CBaseAnnoObject {
 public:
  static constexpr int kLinePoints = 40;

  CLineStroke(AnnoScale scale, int colourIndex, int thicknessKind, int semiTransparent, int autoErase, int arrow)
      : CBaseAnnoObject(scale, colourIndex, thicknessKind, semiTransparent, autoErase), arrow_(arrow) {}

  int GetKind() const override { return arrow_ ? kAnnoToolArrow : kAnnoToolLine; }
  void BeginAt(const RECT& drawRect, POINT point) override;
  void MoveTo(const RECT& drawRect, POINT point) override;
  void EndAt(const RECT& drawRect, POINT point) override { MoveTo(drawRect, point); }
  int Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode, double opacity) override;
  void Clone(std::shared_ptr<IAnnoObject>& clone) const override { CloneOf(*this, clone); }

 private:
  AnnoPoint start_{};
  AnnoPoint end_{};
  int arrow_;
};
