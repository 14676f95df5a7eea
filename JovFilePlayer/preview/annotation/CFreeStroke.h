#pragma once
// A freehand stroke: the mouse positions, thinned while drawing and evenly
// resampled when the button is released.

#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"

class CFreeStroke final : public CBaseAnnoObject {
 public:
  CFreeStroke(AnnoScale scale, int colourIndex, int thicknessKind, int semiTransparent, int autoErase)
      : CBaseAnnoObject(scale, colourIndex, thicknessKind, semiTransparent, autoErase) {}

  int GetKind() const override { return kAnnoToolFree; }
  void BeginAt(const RECT& drawRect, POINT point) override;
  // Takes the point once it lies 16 pixels from the last one taken.
  void MoveTo(const RECT& drawRect, POINT point) override;
  // Takes the point and resamples: interior points closer than 16 pixels to
  // the last kept one go; a gap of 32 pixels or more gets evenly spaced
  // points, one per 16 pixels. Fewer than 2 points leave the stroke empty.
  void EndAt(const RECT& drawRect, POINT point) override;
  int Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode, double opacity) override;
  void Clone(std::shared_ptr<IAnnoObject>& clone) const override { CloneOf(*this, clone); }

 private:
  void Resample(float height);
};
