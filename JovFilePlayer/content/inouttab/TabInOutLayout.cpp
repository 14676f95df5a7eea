/*
 * Stacks the in/out tab's controls from both ends of the client area: the preset combo from the
 * top, the button, exporter combo and total line from the bottom, and the list takes what remains.
 */
#include "JovFilePlayer/content/inouttab/TabInOutLayout.h"

#include <algorithm>

TabInOutLayout LayoutTabInOut(const TabInOutLayoutInput& input) {
  const int mx = static_cast<int>(4.0F * input.scaleX);
  const int my = static_cast<int>(8.0F * input.scaleY);
  const QRect& client = input.client;
  const int left = client.left() + mx;
  const int width = std::max(client.width() - 2 * mx, 0);
  // Rectangles by their edges: [top, bottom) rows.
  auto span = [&](int top, int bottom) { return QRect(left, top, width, std::max(bottom - top, 0)); };

  TabInOutLayout layout;
  int listTop = client.top() + my;
  if (input.presetShown) {
    layout.preset = span(listTop, listTop + input.presetHeight);
    listTop = layout.preset.top() + input.presetHeight + my;
  }
  int totalBottom = client.top() + client.height() - my;
  if (input.exportersShown) {
    // Edges use top() + height(), because QRect::bottom() lies one pixel higher. With scale 1,
    // client 0 to 400, a button of 24 and a combo of 22, the button starts at 368, the combo at
    // 338, and the total ends at 330.
    const int buttonBottom = client.top() + client.height() - my;
    layout.exportButton = QRect(left + width - input.exportButton.width(), buttonBottom - input.exportButton.height(),
                                input.exportButton.width(), input.exportButton.height());
    const int comboBottom = layout.exportButton.top() - my;
    layout.exporterCombo = span(comboBottom - input.exporterComboHeight, comboBottom);
    totalBottom = layout.exporterCombo.top() - my;
  }
  layout.total = span(totalBottom - input.totalHeight, totalBottom);
  layout.list = span(listTop, layout.total.top() - my);
  return layout;
}
