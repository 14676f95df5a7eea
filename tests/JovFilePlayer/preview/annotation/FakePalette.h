#pragma once
// A palette whose choices a test sets directly, without buttons or settings.

#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"

class FakePalette final : public CAnnoToolWnd {
 public:
  FakePalette() : CAnnoToolWnd(nullptr, nullptr) {}

  void SetTool(int tool) { tool_ = tool; }
  void SetColour(int colour) { colour_ = colour; }
  void SetThickness(int thickness) { thickness_ = thickness; }
  void SetAutoErase(int on) { autoErase_ = on; }
  void SetSemiTransparent(int on) { semiTransparent_ = on; }

 protected:
  void OnCreate() override {}
  void DrawButtons(QImage&) override {}
  bool OnClick(QPoint) override { return false; }
};
