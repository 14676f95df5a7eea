#pragma once
// One picture button of an annotation palette: what it stands for, its
// picture and, once the palette has drawn, its cell.

#include <QImage>
#include <memory>

#include "JovFilePlayer/preview/annotation/AnnoTypes.h"

class CAnnoButton {
 public:
  // The picture comes from the player core's PNG resource; a button whose
  // picture is missing keeps its cell and shows nothing.
  CAnnoButton(int value, UINT resourceId, AnnoScale scale);

  int Value() const { return value_; }
  UINT ResourceId() const { return resourceId_; }
  const RECT& Rect() const { return rect_; }
  void SetRect(const RECT& rect) { rect_ = rect; }
  const std::shared_ptr<QImage>& Image() const { return image_; }
  AnnoScale Scale() const { return scale_; }

 private:
  int value_;
  UINT resourceId_;
  RECT rect_{};
  std::shared_ptr<QImage> image_;
  AnnoScale scale_;
};
