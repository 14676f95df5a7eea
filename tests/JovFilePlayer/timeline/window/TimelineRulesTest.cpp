// The timeline window's rules apart from the window, as tables: the
// section a frame plays, the row's overflow, the panel and the bands at
// two DPI scales, the channel pairs a file offers and the pair a map
// routes, and the jump's frames.

#include <gtest/gtest.h>

#include "JovFilePlayer/timeline/window/TimelinePlayback.h"
#include "JovFilePlayer/timeline/window/TimelineToolRow.h"

namespace {

using Ranges = std::vector<std::pair<INT, INT>>;

TEST(TimelineRulesTest, TheSectionOfAFrameIsTheOneHoldingItElseTheNearestByItsEdge) {
  struct Case {
    Ranges ranges;
    INT frame;
    std::optional<std::pair<INT, INT>> section;
  };
  const Case cases[] = {
      {{}, 10, std::nullopt},
      {{{100, 200}}, 100, std::pair{100, 200}},
      {{{100, 200}}, 200, std::pair{100, 200}},  // its OUT is 1 away
      {{{100, 200}, {300, 400}}, 290, std::pair{300, 400}},
      {{{100, 260}, {300, 400}}, 270, std::pair{100, 260}},
      // Equal distances keep the earlier range.
      {{{300, 400}, {100, 281}}, 290, std::pair{300, 400}},
      {{{100, 281}, {300, 400}}, 290, std::pair{100, 281}},
      // The first range holding the frame, in list order, even past a nearer edge.
      {{{0, 1000}, {480, 520}}, 500, std::pair{0, 1000}},
      // Unset points give no distance.
      {{{-1, 50}, {120, -1}}, 100, std::pair{120, -1}},
      {{{50, -1}}, 100, std::nullopt},
      {{{-1, -1}}, 100, std::nullopt},
  };
  for (const Case& test : cases) EXPECT_EQ(SectionAt(test.ranges, test.frame), test.section) << test.frame;
}

TEST(TimelineRulesTest, TheRowStopsAtTheFirstItemThatDoesNotFitShownOrNot) {
  // 6 pixels margin, 6 between items.
  const std::vector<ToolRowItem> items = {{24, true}, {24, false}, {36, true}, {24, true}, {24, true}};
  using Places = std::vector<std::optional<int>>;
  EXPECT_EQ(LayOutToolRow(items, 1000, 1.0f), (Places{6, std::nullopt, 36, 78, 108}));
  EXPECT_EQ(LayOutToolRow(items, 132, 1.0f), (Places{6, std::nullopt, 36, 78, 108}));
  EXPECT_EQ(LayOutToolRow(items, 131, 1.0f), (Places{6, std::nullopt, 36, 78, std::nullopt}));
  // A hidden item that would not fit ends the row as a shown one does.
  EXPECT_EQ(LayOutToolRow(items, 40, 1.0f), (Places{6, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(LayOutToolRow(items, 1000, 1.5f), (Places{9, std::nullopt, 42, 87, 120}));
  EXPECT_EQ(ToolRowTop(24, 20, 1.0f), 10);
  EXPECT_EQ(ToolRowTop(36, 36, 1.5f), 12);
}

TEST(TimelineRulesTest, ThePanelSitsAtTheRightEndAndTheBandsUnderTheRow) {
  struct Case {
    float scale;
    QRect rect;
    QRect picture;
    QRect value;
    QRect header;
    QRect bar;
  };
  // A 240 x 68 picture drawn at half its size, a 24-pixel row (36 at 1.5).
  const Case cases[] = {
      {1.0f, QRect(754, -14, 240, 68), QRect(874, 3, 120, 34), QRect(914, 7, 80, 15), QRect(6, 40, 64, 100),
       QRect(70, 40, 924, 100)},
      {1.5f, QRect(631, -21, 360, 102), QRect(811, 5, 180, 51), QRect(871, 11, 120, 22), QRect(9, 60, 96, 100),
       QRect(105, 60, 886, 100)},
  };
  for (const Case& test : cases) {
    const int row = test.scale == 1.0f ? 24 : 36;
    const TimeCodePanel panel = PlaceTimeCodePanel(1000, row, QSize(240, 68), test.scale, test.scale);
    EXPECT_EQ(panel.rect, test.rect) << test.scale;
    EXPECT_EQ(panel.picture, test.picture) << test.scale;
    EXPECT_EQ(panel.valueRect(), test.value) << test.scale;
    const TimelineBands bands =
        PlaceTimelineBands(1000, row, static_cast<int>(64 * test.scale), 100, test.scale, test.scale);
    EXPECT_EQ(bands.header, test.header) << test.scale;
    EXPECT_EQ(bands.seekBar, test.bar) << test.scale;
  }
  EXPECT_EQ(TimelinePreferredHeight(24, 100, true, 1.0f), 146);
  EXPECT_EQ(TimelinePreferredHeight(24, 100, false, 1.0f), 46);
  EXPECT_EQ(TimelinePreferredHeight(36, 100, false, 1.5f), 69);
}

TEST(TimelineRulesTest, AFileOffersAPairPerTwoChannelsAndAMapRoutesAtMostOne) {
  const std::pair<INT, INT> offered[] = {{0, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {16, 4}};
  for (const auto& [channels, pairs] : offered) EXPECT_EQ(ChannelPairsOffered(channels), pairs) << channels;

  for (UINT command = 33020; command <= 33023; ++command) {
    AUDIO_CHANNEL_MAP map{0, 8, {0x03, 0x0C, 0x30, 0, 0, 0, 0, 0xC0}};
    const AUDIO_CHANNEL_MAP routed = ChannelPairMap(map, command);
    EXPECT_EQ(routed.mode, 1);
    EXPECT_EQ(routed.channelCount, 8);
    EXPECT_EQ(routed.sourceBits[0], 1 << (2 * (command - 33020)));
    EXPECT_EQ(routed.sourceBits[1], 2 << (2 * (command - 33020)));
    for (int output = 2; output < AUDIO_CHANNEL_MAP_OUTPUTS; ++output) EXPECT_EQ(routed.sourceBits[output], 0);
    EXPECT_EQ(CheckedChannelPairCommand(routed), command);
  }
  EXPECT_EQ(CheckedChannelPairCommand(AUDIO_CHANNEL_MAP{0, 2, {0x05}}), 33020u);
  EXPECT_EQ(CheckedChannelPairCommand(AUDIO_CHANNEL_MAP{1, 2, {0x02, 0x01}}), 0u);
  EXPECT_EQ(CheckedChannelPairCommand(AUDIO_CHANNEL_MAP{1, 4, {0x01, 0x02, 0x04}}), 0u);
}

TEST(TimelineRulesTest, AJumpIsThePeriodAtTheRateRounded) {
  EXPECT_EQ(JumpFrames(10, 30000.0 / 1001.0), 300);
  EXPECT_EQ(JumpFrames(1, 30000.0 / 1001.0), 30);
  EXPECT_EQ(JumpFrames(3600, 25.0), 90000);
  EXPECT_EQ(JumpFrames(1, 60000.0 / 1001.0), 60);
  EXPECT_EQ(JumpBackwardTarget(100, 300), 0);
  EXPECT_EQ(JumpBackwardTarget(300, 300), 0);
  EXPECT_EQ(JumpBackwardTarget(301, 300), 1);
  EXPECT_EQ(JumpForwardTarget(10, 300, 100), 99);
}

}  // namespace
