#pragma once
// Where the clip operation panel puts its buttons and captions: the
// built-in buttons stacked from the top, the live button and logo stacked
// from the foot, and the user-defined buttons on either stack or at their
// own offset. Buttons that do not fit are hidden, never shrunk; the top
// stack wins over the bottom one. Plain arithmetic, no widgets.

#include <QPoint>
#include <QSize>
#include <vector>

struct TargetLayoutItem {
  QSize button;
  // The caption's size; 0 x 0 for a button without caption.
  QSize caption;
  // In the panel's hidden set (built-in and bottom buttons only).
  bool hidden = false;
  // kCustomButtonUpper, kCustomButtonLower or kCustomButtonAtOffset
  // (user-defined buttons only) and the offset of the last.
  int layout = 0;
  int topOffset = 0;
};

struct TargetLayoutPlace {
  bool visible = false;
  // A stacked caption may be cut off below while its button still fits.
  bool captionVisible = false;
  QPoint button;
  QPoint caption;
};

struct TargetLayoutInput {
  QSize client;
  // The vertical DPI scale.
  float scale = 1.0f;
  // The height of the spacing static: the unit of the gaps.
  int spacing = 0;
  std::vector<TargetLayoutItem> standard;
  std::vector<TargetLayoutItem> custom;
  // From top to bottom: the live button, then the logo.
  std::vector<TargetLayoutItem> bottom;
};

struct TargetLayout {
  std::vector<TargetLayoutPlace> standard;
  std::vector<TargetLayoutPlace> custom;
  std::vector<TargetLayoutPlace> bottom;
};

TargetLayout LayOutTargetPanel(const TargetLayoutInput& input);
