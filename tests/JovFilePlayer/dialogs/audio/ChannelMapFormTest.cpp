// The channel map dialog's rows and the map its OK writes, without widgets.

#include "JovFilePlayer/dialogs/audio/ChannelMapForm.h"

#include <gtest/gtest.h>

namespace {

// Takes at most as many bytes as the map has outputs, since the copy does not check the length;
// outputs not named stay 0.
AUDIO_CHANNEL_MAP Map(INT mode, INT channels, std::initializer_list<BYTE> bits) {
  AUDIO_CHANNEL_MAP map{mode, channels, {}};
  std::copy(bits.begin(), bits.end(), std::begin(map.sourceBits));
  return map;
}

// Channel counts are held between 0 and 8, so 10 gives 8 rows and -3 gives none. With no rows the
// first visibility check asks for row -1, which must be answered with false.
TEST(ChannelMapFormTest, RowsAreTheFirstEightSourceChannelsAndOnlyAnOfferedMapHasThem) {
  const struct {
    INT channels;
    INT rows;
  } cases[] = {{1, 1}, {2, 2}, {8, 8}, {10, 8}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    const ChannelMapForm form = FormFromChannelMap(Map(1, c.channels, {}));
    EXPECT_EQ(form.RowCount(), c.rows) << c.channels;
    EXPECT_EQ(form.RowVisible(c.rows - 1), c.rows > 0);
    EXPECT_FALSE(form.RowVisible(c.rows));
  }
  EXPECT_EQ(ChannelMapForm{}.RowCount(), 0) << "no map, no rows";
}

TEST(ChannelMapFormTest, TheBoxesShowTheBitsOfTheTwoOutputsAndAreOpenOnlyWhileEnabled) {
  // The lowest bit is row 0, so 0b0101 checks rows 0 and 2. The third output's 0xFF must not show
  // up in either column.
  const ChannelMapForm on = FormFromChannelMap(Map(1, 4, {0b0101, 0b1010, 0xFF}));
  EXPECT_TRUE(on.enabled);
  EXPECT_EQ(on.output1, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));
  EXPECT_EQ(on.output2, (std::array<bool, 8>{false, true, false, true, false, false, false, false}));
  EXPECT_TRUE(on.RowEnabled(3));
  // Row 4 would be a fifth channel, so it stays closed although the mapping is on.
  EXPECT_FALSE(on.RowEnabled(4));
  const ChannelMapForm off = FormFromChannelMap(Map(0, 4, {0b0101}));
  EXPECT_FALSE(off.RowEnabled(0));
  EXPECT_TRUE(off.RowVisible(0));
  EXPECT_TRUE(off.output1[0]) << "the routing shows while disabled";
}

TEST(ChannelMapFormTest, OkWritesTheModeAndOnlyTheBoxesRouting) {
  ChannelMapForm form = FormFromChannelMap(Map(0, 10, {}));
  form.enabled = true;
  form.output1 = {true, true, true, true, true, true, true, true};
  form.output2 = {false, true, false, false, false, false, false, true};
  // What the reader holds at OK: other outputs' routing and a tenth channel.
  const AUDIO_CHANNEL_MAP current = Map(0, 10, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
  const AUDIO_CHANNEL_MAP written = ChannelMapFromForm(form, current);
  EXPECT_EQ(written.mode, 1);
  EXPECT_EQ(written.channelCount, 10);
  EXPECT_EQ(written.sourceBits[0], 0xFF) << "channels 9 and 10 have no bit";
  // Rows 1 and 7 are bits 1 and 7: 0x02 + 0x80 = 0x82.
  EXPECT_EQ(written.sourceBits[1], 0x82);
  // The reader's map had routing in these outputs, from 0x04 to 0x80; it is cleared, not carried
  // over.
  for (int output = 2; output < 8; ++output) EXPECT_EQ(written.sourceBits[output], 0) << output;

  form.enabled = false;
  const AUDIO_CHANNEL_MAP disabled = ChannelMapFromForm(form, current);
  EXPECT_EQ(disabled.mode, 0);
  EXPECT_EQ(disabled.sourceBits[0], 0xFF) << "the routing is kept from the boxes";

  // Boxes past the source's channels write nothing.
  const AUDIO_CHANNEL_MAP stereo = ChannelMapFromForm(form, Map(1, 2, {}));
  // The channel count comes from the reader's map, not from the form, which was filled for ten
  // channels. Two channels leave the bits under 0x03, so 0xFF becomes 0x03 and 0x82 becomes 0x02.
  EXPECT_EQ(stereo.sourceBits[0], 0x03);
  EXPECT_EQ(stereo.sourceBits[1], 0x02);
}

}  // namespace
