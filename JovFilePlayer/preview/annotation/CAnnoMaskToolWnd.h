#pragma once
// The mask edit dialog's palette: selection, eraser, mask tool, undo, redo
// and clear all in one column. It always starts with the mask tool and
// keeps nothing.

#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"

class CAnnoMaskToolWnd final : public CAnnoToolWnd {
 public:
  CAnnoMaskToolWnd(IJovPlayerSetting* settings, HWND owner) : CAnnoToolWnd(settings, owner) {}

 protected:
  void OnCreate() override;
  void DrawButtons(QImage& bitmap) override;
  bool OnClick(QPoint point) override;
};
