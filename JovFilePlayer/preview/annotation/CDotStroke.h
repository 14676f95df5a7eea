#pragma once
// A filled point: a circle of 24 sides around the click, its radius set by
// the pen width.

#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"

class CDotStroke final : public CBaseAnnoObject {
 public:
  static constexpr int kCirclePoints = 25;  // 24 corners and the first again

  CDotStroke(AnnoScale scale, int colourIndex, int thicknessKind, int semiTransparent, int autoErase)
      : CBaseAnnoObject(scale, colourIndex, thicknessKind, semiTransparent, autoErase) {}

  int GetKind() const override { return kAnnoToolPoint; }
  void BeginAt(const RECT& drawRect, POINT point) override;
  void MoveTo(const RECT& drawRect, POINT point) override;
  void EndAt(const RECT& drawRect, POINT point) override { MoveTo(drawRect, point); }
  // The centre moves with the circle, so a later width change keeps it there.
  void MoveBy(const RECT& drawRect, POINT from, POINT to) override;
  // Removed whole when one of its points lies in the eraser's square.
  void EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback, void* context) override;
  // Rebuilds the circle at the new width; an erased point stays erased.
  void SetPenThickness(int kind) override;
  int Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode, double opacity) override;
  void Clone(std::shared_ptr<IAnnoObject>& clone) const override { CloneOf(*this, clone); }

 private:
  void BuildCircle();

  AnnoPoint centre_{};
};
