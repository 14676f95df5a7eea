#pragma once
// What the in/out tab needs of the annotation layer for a movie export:
// whether the layer is shown, and its drawing of the current frame written
// as a PNG picture (ExportAnnotationImage over the visible layers). The
// frame adapts its annotation window to it.
//
// Threads: the UI thread.

#include "platform/com/Result.h"

class IAnnotationExport {
 public:
  virtual ~IAnnotationExport() = default;
  virtual bool IsLayerShown() = 0;
  // Writes the picture at path, making its folders; negative on failure.
  [[nodiscard]] virtual HRESULT ExportAnnotationImage(const wchar_t* path) = 0;
};
