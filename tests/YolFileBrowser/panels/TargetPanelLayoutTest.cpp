// The operation panel's layout as plain arithmetic: the top stack, the
// user-defined buttons on either stack or at their offset, the bottom stack
// of the live button and logo, and what is hidden when the panel is short.

#include <gtest/gtest.h>

#include "YolFileBrowser/panels/CTargetPanelLayout.h"
#include "YolFileBrowser/panels/ICustomButtonInfo.h"

namespace {

constexpr QSize kButton(80, 50);
constexpr QSize kCaption(60, 16);
constexpr QSize kSmall(40, 40);

TargetLayoutItem Operation(bool hidden = false) { return {kButton, kCaption, hidden, 0, 0}; }
TargetLayoutItem Custom(int layout, QSize button, QSize caption = QSize(0, 0), int offset = 0) {
  return {button, caption, false, layout, offset};
}

// The panel of these tests: 100 pixels wide, gaps of 2 x 10, the player and
// copy buttons shown, convert, delete and DVD-Video hidden, one user button
// of each kind, the live button and the logo.
TargetLayoutInput Panel(int height) {
  TargetLayoutInput input;
  input.client = QSize(100, height);
  input.spacing = 10;
  input.standard = {Operation(), Operation(), Operation(true), Operation(true), Operation(true)};
  input.custom = {Custom(kCustomButtonUpper, kButton, kCaption), Custom(kCustomButtonLower, kSmall),
                  Custom(kCustomButtonAtOffset, kSmall, kCaption, 5)};
  input.bottom = {Operation(), Custom(0, QSize(60, 40))};
  return input;
}

struct Expected {
  bool visible;
  int buttonTop;
  int captionTop;
  bool captionVisible = true;
};

void ExpectPlace(const TargetLayoutPlace& place, const Expected& expected, int buttonLeft, int captionLeft,
                 const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(place.visible, expected.visible);
  if (!expected.visible) return;
  EXPECT_EQ(place.button, QPoint(buttonLeft, expected.buttonTop));
  EXPECT_EQ(place.captionVisible, expected.captionVisible);
  if (expected.captionTop >= 0) {
    EXPECT_EQ(place.caption, QPoint(captionLeft, expected.captionTop));
  }
}

}  // namespace

TEST(TargetPanelLayout, ATallPanelStacksFromTheTopAndFromTheFoot) {
  const TargetLayout layout = LayOutTargetPanel(Panel(600));
  // Top stack from y = 24: button, caption half its height below, two gaps.
  ExpectPlace(layout.standard[0], {true, 24, 82}, 10, 20, "player");
  ExpectPlace(layout.standard[1], {true, 118, 176}, 10, 20, "copy");
  for (int hidden : {2, 3, 4}) EXPECT_FALSE(layout.standard[static_cast<size_t>(hidden)].visible);
  ExpectPlace(layout.custom[0], {true, 212, 270}, 10, 20, "upper user button continues the top stack");
  // Bottom stack from 600 - 16, the logo lowest, the live button above it.
  ExpectPlace(layout.bottom[1], {true, 544, -1}, 20, 0, "logo");
  ExpectPlace(layout.bottom[0], {true, 450, 508}, 10, 20, "live");
  ExpectPlace(layout.custom[1], {true, 390, -1}, 30, 0, "lower user button above the live button");
  ExpectPlace(layout.custom[2], {true, 5, 53}, 30, 20, "user button at its offset");
}

TEST(TargetPanelLayout, AShortPanelHidesWhatDoesNotFitAndKeepsTheTopStack) {
  const struct {
    int height;
    Expected copy;
    Expected upper;
    bool live;
    bool logo;
    bool lower;
  } cases[] = {
      // Bottom stack from 284: the logo would start at 244, above the top
      // stack's end at 306, so it goes; so do the live and lower buttons.
      {300, {true, 118, 176}, {true, 212, 270}, false, false, false},
      // Room for the logo below 306 but not for the live button above it.
      {370, {true, 118, 176}, {true, 212, 270}, false, true, false},
      // The copy caption's bottom (192) lies below 190 - 8: the caption
      // goes, its button stays; the upper user button is hidden.
      {190, {true, 118, 176, false}, {false, 0, 0}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const TargetLayout layout = LayOutTargetPanel(Panel(c.height));
    ExpectPlace(layout.standard[1], c.copy, 10, 20, "copy");
    ExpectPlace(layout.custom[0], c.upper, 10, 20, "upper");
    EXPECT_EQ(layout.bottom[0].visible, c.live);
    EXPECT_EQ(layout.bottom[1].visible, c.logo);
    EXPECT_EQ(layout.custom[1].visible, c.lower);
    ExpectPlace(layout.custom[2], {true, 5, 53}, 30, 20, "a button at its offset is always shown");
  }
}

TEST(TargetPanelLayout, HiddenBottomButtonsLeaveTheirRoomToOthers) {
  TargetLayoutInput input = Panel(600);
  input.bottom[0].hidden = true;
  const TargetLayout layout = LayOutTargetPanel(input);
  EXPECT_FALSE(layout.bottom[0].visible);
  ExpectPlace(layout.bottom[1], {true, 544, -1}, 20, 0, "logo");
  ExpectPlace(layout.custom[1], {true, 484, -1}, 30, 0, "lower user button right above the logo");
}

TEST(TargetPanelLayout, LowerButtonsStackUpwardsInTheirOrder) {
  TargetLayoutInput input = Panel(600);
  input.custom = {Custom(kCustomButtonLower, kSmall, kCaption), Custom(kCustomButtonLower, kSmall, kCaption)};
  const TargetLayout layout = LayOutTargetPanel(input);
  // b = 430 after the live button: 430 - 40 - 16 - 8 = 366, then 366 - 20 - 64.
  ExpectPlace(layout.custom[0], {true, 366, 414}, 30, 20, "first lower");
  ExpectPlace(layout.custom[1], {true, 282, 330}, 30, 20, "second lower, above the first");
}

TEST(TargetPanelLayout, LengthsFollowTheDisplayScale) {
  TargetLayoutInput input = Panel(600);
  input.scale = 1.5f;
  const TargetLayout layout = LayOutTargetPanel(input);
  ExpectPlace(layout.standard[0], {true, 36, 94}, 10, 20, "player from 24 x 1.5");
  ExpectPlace(layout.bottom[1], {true, 536, -1}, 20, 0, "logo from 600 - 16 x 1.5");
}
