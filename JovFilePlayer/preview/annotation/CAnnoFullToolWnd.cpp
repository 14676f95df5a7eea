/*
 * Supplies the full palette's part of CAnnoToolWnd: its buttons, what a click changes and where
 * the choices are kept. OnCreate reads the choices from the settings, OnClick changes them in
 * memory, and the destructor writes them back. Clicks that must act on existing objects also post
 * a message to the owner; a new tool or auto-erase choice posts nothing and is simply there for
 * the next reader.
 */
#include "JovFilePlayer/preview/annotation/CAnnoFullToolWnd.h"

namespace {

constexpr int kRows = 13;

// Selection, eraser and mask are not listed, so a stored mode of that kind makes OnCreate start
// with kAnnoToolFree.
bool IsDrawingTool(int tool) {
  return tool == kAnnoToolFree || tool == kAnnoToolLine || tool == kAnnoToolArrow || tool == kAnnoToolRect ||
         tool == kAnnoToolEllipse || tool == kAnnoToolPoint;
}

// A stored value outside the palette's table reads as its default.
int InRange(int value, int count, int fallback) { return value >= 0 && value < count ? value : fallback; }

}  // namespace

void CAnnoFullToolWnd::OnCreate() {
  const int tool = settings_->GetStrokeMode();
  tool_ = IsDrawingTool(tool) ? tool : kAnnoToolFree;
  colour_ = InRange(settings_->GetInkColor(), kAnnoColourCount, 2);
  thickness_ = InRange(settings_->GetPenThickness(), kAnnoThicknessCount, 1);
  autoErase_ = settings_->GetIsStrokeAutoClear();
  highlight_ = settings_->GetIsHighlight();
  semiTransparent_ = settings_->GetIsStrokeTransparent();
  lastDrawingTool_ = tool_.load();
  LoadButtons([](int slot) { return slot != kAnnoMaskToolSlot; });
  // CellSize measures the first button's picture, so LoadButtons has to run before it. With
  // 88-pixel pictures at scale 1 a cell is 44 pixels and the bitmap 88 by 572.
  const QSize cell = CellSize();
  MakeBitmap(QSize(2 * cell.width(), kRows * cell.height()));
}

CAnnoFullToolWnd::~CAnnoFullToolWnd() {
  // Until Create has finished, the members may not hold the stored choices, and writing them back
  // would overwrite the user's settings.
  if (!created_) return;
  tool_ = lastDrawingTool_.load();
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetStrokeMode(lastDrawingTool_);
  (void)settings_->SetInkColor(colour_);
  (void)settings_->SetPenThickness(thickness_);
  (void)settings_->SetIsStrokeAutoClear(autoErase_);
  (void)settings_->SetIsHighlight(highlight_);
  (void)settings_->SetIsStrokeTransparent(semiTransparent_);
}

void CAnnoFullToolWnd::DrawButtons(QImage& bitmap) {
  FillBackground(bitmap);
  DrawColumn(bitmap, 0, kAnnoFirstColourSlot, 0);
  DrawColumn(bitmap, kAnnoFirstColourSlot, kAnnoButtonSlots, CellSize().width());
}

bool CAnnoFullToolWnd::OnClick(QPoint point) {
  using G = AnnoButtonGroup;
  if (const CAnnoButton* button = HitIn(G::kTool, point)) {
    tool_ = button->Value();
    // Relies on the drawing tools being numbered above kAnnoToolEraser; picking a lower one keeps
    // the last drawing tool for LeaveEraser and the destructor.
    if (button->Value() > kAnnoToolEraser) lastDrawingTool_ = button->Value();
  } else if (HitIn(G::kAutoErase, point)) {
    autoErase_ = autoErase_ ? 0 : 1;
  } else if (HitIn(G::kUndo, point)) {
    Post(WM_ANNO_UNDO);
  } else if (HitIn(G::kRedo, point)) {
    Post(WM_ANNO_REDO);
  } else if (HitIn(G::kClearAll, point)) {
    Post(WM_ANNO_CLEAR_ALL);
  } else if (HitIn(G::kHighlight, point)) {
    highlight_ = highlight_ ? 0 : 1;
    Post(WM_ANNO_HIGHLIGHT);
  } else if (const CAnnoButton* colour = HitIn(G::kColour, point)) {
    colour_ = colour->Value();
    LeaveEraser();
    Post(WM_ANNO_COLOUR);
  } else if (HitIn(G::kSemiTransparent, point)) {
    semiTransparent_ = semiTransparent_ ? 0 : 1;
    LeaveEraser();
    Post(WM_ANNO_SEMI_TRANSPARENT);
  } else if (const CAnnoButton* thickness = HitIn(G::kThickness, point)) {
    thickness_ = thickness->Value();
    LeaveEraser();
    Post(WM_ANNO_THICKNESS);
  } else {
    return false;
  }
  return true;
}
