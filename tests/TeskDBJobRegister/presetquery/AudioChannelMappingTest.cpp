// The audio channel map's text form: counts, masks, and texts that do not
// parse whole.

#include <gtest/gtest.h>

#include <vector>

#include "TeskDBJobRegister/presetquery/AudioChannelMapping.h"
#include "platform/text/Utf.h"

namespace {

// Runs a table of texts through ParseAudioChannelMapping and checks the result, channel count and
// all eight masks for each. A text that parses whole gives S_OK; otherwise the channels read so
// far stay and the result is S_FALSE. A full pair that is not hex still counts as a channel with
// mask 0, so "0304zz" gives count 3, while a lone last digit is not counted, so "010" gives 1.
TEST(AudioChannelMapping, ReadsTwoHexDigitsAChannelAndTellsWhenTheTextDidNotParse) {
  const struct {
    const wchar_t* text;
    INT count;
    std::vector<int> masks;  // the eight masks
    HRESULT result;
  } cases[] = {
      {L"", 0, {0, 0, 0, 0, 0, 0, 0, 0}, S_OK},
      {L"0102", 2, {1, 2, 0, 0, 0, 0, 0, 0}, S_OK},
      {L"ffA0", 2, {255, 160, 0, 0, 0, 0, 0, 0}, S_OK},
      {L"0304zz", 3, {3, 4, 0, 0, 0, 0, 0, 0}, S_FALSE},
      {L"0102xx", 3, {1, 2, 0, 0, 0, 0, 0, 0}, S_FALSE},
      {L"1z", 1, {1, 0, 0, 0, 0, 0, 0, 0}, S_FALSE},
      {L"1", 0, {0, 0, 0, 0, 0, 0, 0, 0}, S_FALSE},
      {L"010", 1, {1, 0, 0, 0, 0, 0, 0, 0}, S_FALSE},
      {L"-1", 1, {255, 0, 0, 0, 0, 0, 0, 0}, S_FALSE},  // read as wcstol does
      {L"0102030405060708", 8, {1, 2, 3, 4, 5, 6, 7, 8}, S_OK},
      {L"010203040506070809", 8, {1, 2, 3, 4, 5, 6, 7, 8}, S_FALSE},
      {L"山田", 1, {0, 0, 0, 0, 0, 0, 0, 0}, S_FALSE},
  };
  for (const auto& c : cases) {
    _TeskEncodeAudioChannelMappingInfo mapping;
    mapping.use_audio_channel_mapping = 1;
    // Filling the masks with 0x77 shows that the parser clears the entries it does not use, even
    // for the empty text.
    for (BYTE& mask : mapping.source_channels) mask = 0x77;
    EXPECT_EQ(ParseAudioChannelMapping(mapping, c.text), c.result) << platform::WideToUtf8(c.text);
    EXPECT_EQ(mapping.channel_count, c.count) << platform::WideToUtf8(c.text);
    EXPECT_EQ(std::vector<int>(mapping.source_channels, mapping.source_channels + 8), c.masks)
        << platform::WideToUtf8(c.text);
    EXPECT_EQ(mapping.use_audio_channel_mapping, 1);
  }
}

}  // namespace
