#pragma once
// A rectangle (a superellipse of power 30) or an ellipse (power 2) spanned
// by the press and the current point. In the highlight veil it is a hole,
// unless the eraser has cut it.

#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"

class CRectStroke final : public CBaseAnnoObject {
 public:
  CRectStroke(AnnoScale scale, int colourIndex, int thicknessKind, int semiTransparent, int autoErase, int ellipse)
      : CBaseAnnoObject(scale, colourIndex, thicknessKind, semiTransparent, autoErase), ellipse_(ellipse) {}

  int GetKind() const override { return ellipse_ ? kAnnoToolEllipse : kAnnoToolRect; }
  void BeginAt(const RECT& drawRect, POINT point) override;
  void MoveTo(const RECT& drawRect, POINT point) override;
  void EndAt(const RECT& drawRect, POINT point) override { MoveTo(drawRect, point); }
  int Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode, double opacity) override;
  void Clone(std::shared_ptr<IAnnoObject>& clone) const override { CloneOf(*this, clone); }

 private:
  AnnoPoint start_{};
  AnnoPoint end_{};
  int ellipse_;
};
