/*
 * Checks the text form of an audio channel map in both directions: writing a map as two hex digits
 * per channel, and parsing such text against the channel count of the current map. Parsing has
 * three outcomes, and the output is changed only when the text is applied.
 */
#include "JovFilePlayer/services/project/ProjectChannelMaps.h"

#include <gtest/gtest.h>

namespace {

// Source bit n belongs to channel n, so each channel starts out with its own source.
AUDIO_CHANNEL_MAP Map(INT mode, INT channels) {
  AUDIO_CHANNEL_MAP map{mode, channels, {1, 2, 4, 8, 16, 32, 64, 128}};
  return map;
}

}  // namespace

TEST(ProjectChannelMaps, TextHoldsTwoUpperCaseDigitsPerChannelOfAMapInForce) {
  AUDIO_CHANNEL_MAP map = Map(1, 3);
  // AB hex shows that letters are written in upper case and that one channel may combine several
  // sources.
  map.sourceBits[1] = 0xAB;
  EXPECT_EQ(ChannelMapText(map), L"01AB04");
  EXPECT_EQ(ChannelMapText(Map(0, 3)), L"");
  EXPECT_EQ(ChannelMapText(Map(1, 0)), L"");
  EXPECT_EQ(ChannelMapText(Map(1, 99)), L"0102040810204080") << "never more channels than a map holds";
}

TEST(ProjectChannelMaps, Parsing) {
  // The text must hold exactly two digits per channel, so no text fits 0 channels. With 4 channels
  // the bits may go up to 0F hex; 10 hex is well-formed but names a fifth source.
  const struct {
    const char* text;
    INT channels;
    ChannelMapParse outcome;
  } cases[] = {
      {"01020304", 4, ChannelMapParse::Applied},
      {"0f0e0d0c", 4, ChannelMapParse::Applied},
      {"", 0, ChannelMapParse::Applied},
      {"0102", 4, ChannelMapParse::Malformed},
      {"010203040", 4, ChannelMapParse::Malformed},
      {"0102030G", 4, ChannelMapParse::Malformed},
      {"01 20304", 4, ChannelMapParse::Malformed},
      {"01020310", 4, ChannelMapParse::UnknownSource},
      {"0102", 9, ChannelMapParse::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const AUDIO_CHANNEL_MAP current = Map(0, c.channels);
    // The mode 7 is a marker that parsing does not produce, so any write to the output would show.
    AUDIO_CHANNEL_MAP parsed = Map(7, 7);
    EXPECT_EQ(ParseChannelMapText(current, c.text, parsed), c.outcome);
    if (c.outcome != ChannelMapParse::Applied) {
      EXPECT_EQ(parsed.mode, 7) << "left alone";
    }
  }
  AUDIO_CHANNEL_MAP parsed{};
  ASSERT_EQ(ParseChannelMapText(Map(0, 4), "01020304", parsed), ChannelMapParse::Applied);
  EXPECT_EQ(parsed.mode, 1);
  EXPECT_EQ(parsed.channelCount, 4);
  EXPECT_EQ((std::vector<int>{parsed.sourceBits[0], parsed.sourceBits[1], parsed.sourceBits[2], parsed.sourceBits[3]}),
            (std::vector<int>{1, 2, 3, 4}));
}
