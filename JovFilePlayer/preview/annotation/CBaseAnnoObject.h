#pragma once
// What every annotation stroke shares: colour, pen width, flags, the fading
// deadline and the normalised point list with its hit test, move, erase and
// compaction rules.

#include "JovFilePlayer/preview/annotation/IAnnoObject.h"

class CBaseAnnoObject : public IAnnoObject {
 public:
  BOOL HitTest(const RECT& drawRect, POINT point) const override;
  void SetSelected(int selected) override { selected_ = selected; }
  int IsSelected() const override { return selected_; }
  void MoveBy(const RECT& drawRect, POINT from, POINT to) override;
  // Cuts the runs where they enter the eraser's square.
  void EraseAt(const RECT& drawRect, POINT point, float radius, AnnoEraseCallback callback, void* context) override;
  void Compact() override;
  void SetColor(int colourIndex) override { colour_ = AnnoColourOf(colourIndex); }
  void SetSemiTransparent(int semiTransparent) override { semiTransparent_ = semiTransparent; }
  void SetPenThickness(int kind) override { penWidth_ = AnnoPenWidthOf(kind, scale_.x); }
  void RestartTimer() override;
  BOOL IsExpired() const override;
  BOOL IsEmpty() const override { return points_.empty(); }
  const AnnoPoints& GetPoints() const override { return points_; }

  // The fading deadline, carried over when a copy replaces the object.
  DWORD Deadline() const { return deadline_; }
  void SetDeadline(DWORD deadline) { deadline_ = deadline; }
  // Only an auto-erasing object's deadline is ever read.
  int AutoErase() const { return autoErase_; }
  DWORD Colour() const { return colour_; }
  int PenWidth() const { return penWidth_; }

  static constexpr DWORD kLifeMs = 10000;
  static constexpr DWORD kFadeMs = 1000;

 protected:
  CBaseAnnoObject(AnnoScale scale, int colourIndex, int thicknessKind, int semiTransparent, int autoErase);

  // The area's height, 0 or below for an area that cannot hold a drawing.
  static float HeightOf(const RECT& drawRect) { return static_cast<float>(drawRect.bottom - drawRect.top); }
  static AnnoPoint Normalise(const RECT& drawRect, POINT point);
  static POINT ToPixel(const RECT& drawRect, AnnoPoint point);

  // The base alpha (opacity x 192), fading out over the second after the
  // deadline when auto-erase is set.
  int FadedAlpha(double opacity) const;
  // The faded alpha, halved when semi-transparent.
  int StrokeAlpha(double opacity) const;
  // Every run of two or more points as a thick polyline; 0 when one was drawn.
  int DrawOutlineRuns(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, int alpha, BOOL dashed) const;
  // A point or mask rectangle: nothing in the veil; selected, its outline
  // (solid); else its points filled with a soft border, at the faded alpha,
  // halved when semi-transparent and 0 below 4.
  int DrawFilledShape(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode,
                      double opacity) const;
  bool HasSeparator() const;

  template <typename Object>
  static void CloneOf(const Object& object, std::shared_ptr<IAnnoObject>& clone) {
    auto copy = std::make_shared<Object>(object);
    copy->RestartTimer();
    clone = std::move(copy);
  }

  DWORD colour_;  // 0x00BBGGRR
  int penWidth_;
  int semiTransparent_;
  int selected_ = 0;
  int autoErase_;
  DWORD deadline_ = 0;
  AnnoPoints points_;
  AnnoScale scale_;
};
