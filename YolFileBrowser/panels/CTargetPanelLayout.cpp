/*
 * Places the panel's items with two cursors: y runs down from the top through the built-in and
 * upper custom buttons, then b climbs from the foot through the bottom items and lower custom
 * buttons. The top stack must be laid out first, because its final y is the limit that b may not
 * cross. Skipped items keep their default, hidden place.
 */
#include "YolFileBrowser/panels/CTargetPanelLayout.h"

#include "YolFileBrowser/panels/ICustomButtonInfo.h"

namespace {

int Scaled(int length, float scale) { return static_cast<int>(static_cast<float>(length) * scale); }

class Placer {
 public:
  explicit Placer(const TargetLayoutInput& input) : input_(input) {}

  TargetLayoutPlace At(const TargetLayoutItem& item, int buttonTop, int captionTop) const {
    return {true, true, {Centred(item.button.width()), buttonTop}, {Centred(item.caption.width()), captionTop}};
  }

  TargetLayoutPlace BelowItsButton(const TargetLayoutItem& item, int buttonTop) const {
    return At(item, buttonTop, buttonTop + item.button.height() + item.caption.height() / 2);
  }

 private:
  int Centred(int width) const { return (input_.client.width() - width) / 2; }

  const TargetLayoutInput& input_;
};

}  // namespace

TargetLayout LayOutTargetPanel(const TargetLayoutInput& input) {
  const Placer placer(input);
  const int gap = 2 * input.spacing;
  const int bottomEdge = input.client.height();
  const int lowestTopStackEdge = bottomEdge - Scaled(8, input.scale);
  TargetLayout layout;
  layout.standard.resize(input.standard.size());
  layout.custom.resize(input.custom.size());
  layout.bottom.resize(input.bottom.size());

  int y = Scaled(24, input.scale);
  // y advances even past the edge, so once a button is hidden the later ones are too. With client
  // height 200, scale 1, spacing 5, buttons 50 and captions 12 high, buttons start at 24, 102 and
  // 180; the third would end at 230, beyond 192, and is hidden.
  const auto stackOnTop = [&](const TargetLayoutItem& item, TargetLayoutPlace& place) {
    place = placer.BelowItsButton(item, y);
    const int captionBottom = place.caption.y() + item.caption.height();
    y = captionBottom + gap;
    place.visible = place.button.y() + item.button.height() <= lowestTopStackEdge;
    place.captionVisible = captionBottom <= lowestTopStackEdge;
  };

  for (std::size_t i = 0; i < input.standard.size(); ++i) {
    if (!input.standard[i].hidden) stackOnTop(input.standard[i], layout.standard[i]);
  }
  for (std::size_t i = 0; i < input.custom.size(); ++i) {
    const TargetLayoutItem& item = input.custom[i];
    if (item.layout == kCustomButtonUpper) stackOnTop(item, layout.custom[i]);
  }

  int b = bottomEdge - Scaled(16, input.scale);
  for (std::size_t i = input.bottom.size(); i-- > 0;) {
    const TargetLayoutItem& item = input.bottom[i];
    const int height = item.caption.height() + item.caption.height() / 2 + item.button.height();
    // After a stacked item y already includes a gap, so touching it is allowed. A skipped item
    // takes no room, and a smaller one may still fit.
    if (item.hidden || b - height < y) continue;
    const int captionTop = b - item.caption.height();
    b -= height;
    layout.bottom[i] = placer.At(item, b, captionTop);
    b -= gap;
  }

  for (std::size_t i = 0; i < input.custom.size(); ++i) {
    const TargetLayoutItem& item = input.custom[i];
    // Climbs on from the bottom items, so the first lower button in the list sits lowest.
    if (item.layout == kCustomButtonLower) {
      const int top = b - item.button.height() - item.caption.height() - item.caption.height() / 2;
      if (top < y) continue;
      layout.custom[i] = placer.BelowItsButton(item, top);
      b = top - gap;
    } else if (item.layout != kCustomButtonUpper) {
      // Takes no room from either stack: y and b stay as they are.
      layout.custom[i] = placer.BelowItsButton(item, item.topOffset);
    }
  }
  return layout;
}
