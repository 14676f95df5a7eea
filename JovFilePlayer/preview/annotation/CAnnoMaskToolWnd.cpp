/*
 * Supplies the mask palette's part of CAnnoToolWnd: one column of buttons, with fixed starting
 * choices in place of stored ones. Tool clicks change the tool in memory; undo, redo and clear all
 * are posted to the owner.
 */
#include "JovFilePlayer/preview/annotation/CAnnoMaskToolWnd.h"

namespace {

constexpr int kRows = 6;

// Slots refused here stay null in the base class, which skips them in drawing and hit testing.
bool OnMaskPalette(int slot) {
  const AnnoButtonSlot& button = AnnoButtonTable()[static_cast<std::size_t>(slot)];
  switch (button.group) {
    case AnnoButtonGroup::kTool:
      return button.value == kAnnoToolSelect || button.value == kAnnoToolEraser || button.value == kAnnoToolMask;
    case AnnoButtonGroup::kUndo:
    case AnnoButtonGroup::kRedo:
    case AnnoButtonGroup::kClearAll:
      return true;
    default:
      return false;
  }
}

}  // namespace

void CAnnoMaskToolWnd::OnCreate() {
  tool_ = kAnnoToolMask;
  colour_ = 0;
  thickness_ = 1;
  autoErase_ = 0;
  highlight_ = 0;
  semiTransparent_ = 0;
  lastDrawingTool_ = kAnnoToolMask;
  // The buttons must exist before CellSize is asked. Six rows of 44-pixel cells give a bitmap 44
  // by 264.
  LoadButtons(OnMaskPalette);
  const QSize cell = CellSize();
  MakeBitmap(QSize(cell.width(), kRows * cell.height()));
}

void CAnnoMaskToolWnd::DrawButtons(QImage& bitmap) {
  FillBackground(bitmap);
  DrawColumn(bitmap, 0, kAnnoButtonSlots, 0);
}

bool CAnnoMaskToolWnd::OnClick(QPoint point) {
  using G = AnnoButtonGroup;
  if (const CAnnoButton* button = HitIn(G::kTool, point)) {
    tool_ = button->Value();
    if (button->Value() > kAnnoToolEraser) lastDrawingTool_ = button->Value();
  } else if (HitIn(G::kUndo, point)) {
    Post(WM_ANNO_UNDO);
  } else if (HitIn(G::kRedo, point)) {
    Post(WM_ANNO_REDO);
  } else if (HitIn(G::kClearAll, point)) {
    Post(WM_ANNO_CLEAR_ALL);
  } else {
    return false;
  }
  return true;
}
