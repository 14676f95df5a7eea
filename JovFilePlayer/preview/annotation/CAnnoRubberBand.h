#pragma once
// The selection rectangle dragged out with the selection tool: a dashed
// white line with a black rim.

#include "JovFilePlayer/preview/annotation/AnnoTypes.h"
#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"

class CAnnoRubberBand {
 public:
  // start is where the button went down; an area without height keeps the
  // band empty.
  CAnnoRubberBand(const RECT& drawRect, POINT start);

  AnnoPoint Start() const { return start_; }
  AnnoPoint Current() const { return current_; }
  const AnnoPoints& Outline() const { return outline_; }

  void UpdateAt(const RECT& drawRect, POINT point);
  void Draw(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset) const;

 private:
  AnnoPoint start_{};
  AnnoPoint current_{};
  AnnoPoints outline_;
};
