#pragma once
// Where the in/out tab puts its controls in its client area: the preset
// combo on top when shown, the list below it, the total line under the
// list and, when exporters are offered, the exporter combo and the Export
// button at the bottom. Margins are 4 pixels across and 8 down, scaled.

#include <QRect>
#include <QSize>

struct TabInOutLayoutInput {
  QRect client;
  float scaleX = 1.0F;
  float scaleY = 1.0F;
  bool presetShown = false;
  int presetHeight = 0;
  bool exportersShown = false;
  int exporterComboHeight = 0;
  QSize exportButton;
  int totalHeight = 0;
};

struct TabInOutLayout {
  QRect preset;  // empty when hidden
  QRect list;
  QRect total;
  QRect exporterCombo;  // empty when hidden
  QRect exportButton;   // empty when hidden
};

TabInOutLayout LayoutTabInOut(const TabInOutLayoutInput& input);
