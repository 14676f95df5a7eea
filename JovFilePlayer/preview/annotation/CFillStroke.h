#pragma once
// A mask rectangle: a filled, closed rectangle of 5 points, drawn with a
// pen of 8 pixels whatever the thickness or DPI. Made by dragging, or from
// a preset rectangle in video pixels.

#include "JovFilePlayer/preview/annotation/CBaseAnnoObject.h"

class CFillStroke final : public CBaseAnnoObject {
 public:
  CFillStroke(AnnoScale scale, int colourIndex, int semiTransparent, int autoErase);

  int GetKind() const override { return kAnnoToolMask; }
  void BeginAt(const RECT& drawRect, POINT point) override;
  void MoveTo(const RECT& drawRect, POINT point) override;
  void EndAt(const RECT& drawRect, POINT point) override { MoveTo(drawRect, point); }
  // Inside the bounding box of the points.
  BOOL HitTest(const RECT& drawRect, POINT point) const override;
  // Removed whole when a corner of the eraser's square lies inside.
  void EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback, void* context) override;
  void SetPenThickness(int) override {}
  // Also empty at a width or height of at most 2^-23.
  BOOL IsEmpty() const override;
  int Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode, double opacity) override;
  void Clone(std::shared_ptr<IAnnoObject>& clone) const override { CloneOf(*this, clone); }

  // Places maskRect (video pixels of a videoSize picture) where the
  // picture lies in videoArea; a picture without size places nothing.
  void SetFromVideoRect(const RECT& drawRect, const RECT& videoArea, const RECT& maskRect, SIZE videoSize);

 private:
  void SetCorners(AnnoPoint a, AnnoPoint b);

  AnnoPoint anchor_{};
  AnnoPoint corner_{};
};
