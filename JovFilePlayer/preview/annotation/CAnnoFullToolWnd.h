#pragma once
// The full annotation palette: tools, auto-erase, undo, redo, clear all and
// highlight in the first column; colours, semi-transparency and the three
// thicknesses in the second. Its six choices live in the player settings
// from one palette to the next.

#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"

class CAnnoFullToolWnd final : public CAnnoToolWnd {
 public:
  CAnnoFullToolWnd(IJovPlayerSetting* settings, HWND owner) : CAnnoToolWnd(settings, owner) {}
  // Stores the choices, the last drawing tool as the tool.
  ~CAnnoFullToolWnd() override;

 protected:
  void OnCreate() override;
  void DrawButtons(QImage& bitmap) override;
  bool OnClick(QPoint point) override;
};
