/*
 * Lends this widget to the player as the parent of its preview and keeps the preview at the
 * widget's full size, on binding and on each resize.
 */
#include "JovFilePlayer/previewwnd/CPreviewWnd.h"

#include <QPalette>

CPreviewWnd::CPreviewWnd(IJovPlayerSetting* settings, IJovKBAccelerator* accelerator, QWidget* parent)
    : QWidget(parent), settings_(settings), accelerator_(accelerator) {
  setObjectName(QStringLiteral("CPreviewWnd"));
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setMinimumSize(0, 0);
}

void CPreviewWnd::SetPlayer(IRovaTimeLineFilePlayer* player) {
  // Another player being replaced leaves this window first; binding the same one again skips that
  // step.
  if (player_ && player_.Get() != player) player_->SetParentWindow(nullptr);
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  if (!player_) return;
  player_->SetParentWindow(MainVideoWindow());
  PlacePreview();
}

void CPreviewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacePreview();
}

void CPreviewWnd::PlacePreview() {
  if (player_) player_->SetPreviewPosition(0, 0, width(), height());
}
