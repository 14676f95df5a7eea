#pragma once
// One drawable thing of the annotation overlay. drawRect is the drawing
// area (the preview in the overlay's client coordinates); points are pixel
// positions there. An object keeps its geometry normalised by the area's
// height, so it keeps its shape when the area changes size; a drawing area
// without height changes and draws nothing.

#include <memory>

#include "JovFilePlayer/preview/annotation/AnnoTypes.h"
#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"

class IAnnoObject;

// Told once, before an erase changes the object.
using AnnoEraseCallback = void (*)(void* context, IAnnoObject* object);

class IAnnoObject {
 public:
  virtual ~IAnnoObject() = default;

  virtual int GetKind() const = 0;
  // The button went down, the mouse moved with it held, the button went up.
  virtual void BeginAt(const RECT& drawRect, POINT point) = 0;
  virtual void MoveTo(const RECT& drawRect, POINT point) = 0;
  virtual void EndAt(const RECT& drawRect, POINT point) = 0;
  virtual BOOL HitTest(const RECT& drawRect, POINT point) const = 0;
  virtual void SetSelected(int selected) = 0;
  virtual int IsSelected() const = 0;
  // Shifts the whole object by to - from.
  virtual void MoveBy(const RECT& drawRect, POINT from, POINT to) = 0;
  // 0 when something was drawn, 1 when nothing was. layerOffset's left and
  // top are taken from every position; veilMode draws into the highlight
  // veil.
  virtual int Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                   double opacity) = 0;
  // radius is the eraser's radius over the area's height.
  virtual void EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback, void* context) = 0;
  // Runs of separators become one; a list left with one entry is emptied.
  virtual void Compact() = 0;
  virtual void SetColor(int colourIndex) = 0;
  virtual void SetSemiTransparent(int semiTransparent) = 0;
  virtual void SetPenThickness(int kind) = 0;
  // The object fades 10 s after this (with auto-erase set).
  virtual void RestartTimer() = 0;
  // Auto-erase set and faded out (1 s after the deadline).
  virtual BOOL IsExpired() const = 0;
  virtual BOOL IsEmpty() const = 0;
  virtual const AnnoPoints& GetPoints() const = 0;
  // An independent copy whose deadline starts again.
  virtual void Clone(std::shared_ptr<IAnnoObject>& clone) const = 0;
};
