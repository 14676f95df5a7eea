/*
 * Checks Base64 encoding and decoding against known pairs, the form broken into lines, and the
 * text the decoder accepts or refuses. Most cases go both ways, so the encoder and decoder are
 * held to the same expected values. Decoding yields an optional, which is empty for malformed
 * text.
 */
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(platform::crypto::Base64Encode(Of(plain)), encoded) << plain;
    EXPECT_EQ(platform::crypto::Base64Decode(encoded), Of(plain)) << encoded;
  }
  // These 24 bits split into the six-bit values 62, 63, 62, 63, which covers the two symbols of
  // the alphabet that are neither letters nor digits.
  const Bytes high{0xFB, 0xFF, 0xBF};
  EXPECT_EQ(platform::crypto::Base64Encode(high), "+/+/");
  EXPECT_EQ(platform::crypto::Base64Decode("+/+/"), high);
}

TEST(Base64, LongInputStaysOnOneLine) {
  // 300 bytes make 100 groups of three, hence 400 characters without padding.
  const std::string encoded = platform::crypto::Base64Encode(Bytes(300, 0x41));
  EXPECT_EQ(encoded.size(), 400u);
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64, LinedFormBreaksEvery64CharactersWithoutATrailingBreak) {
  // 48 bytes fill one line of 64 characters exactly, and 49 need 68 characters and so a second
  // line. 300 bytes give six full lines and one of 16.
  const struct {
    size_t bytes;
    size_t lines;
  } cases[] = {{0, 0}, {4, 1}, {48, 1}, {49, 2}, {96, 2}, {300, 7}};
  for (const auto& c : cases) {
    const Bytes data(c.bytes, 0x5A);
    const std::string lined = platform::crypto::Base64EncodeLines(data);
    std::string joined;
    size_t lines = 0;
    for (size_t start = 0; start < lined.size(); ++lines) {
      // find returns npos on the last line, and min turns that into the end of the text.
      const size_t end = std::min(lined.find("\r\n", start), lined.size());
      EXPECT_LE(end - start, 64u) << c.bytes;
      if (end < lined.size()) {
        EXPECT_EQ(end - start, 64u) << "only the last line is short";
      }
      joined += lined.substr(start, end - start);
      start = end == lined.size() ? end : end + 2;
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(joined, platform::crypto::Base64Encode(data));
    EXPECT_EQ(platform::crypto::Base64Decode(lined), data);
  }
}

TEST(Base64, DecodingSkipsLineBreaksAndBlanksButRefusesOtherText) {
  EXPECT_EQ(platform::crypto::Base64Decode("Zm9v\r\nYmFy\r\n"), Of("foobar"));
  EXPECT_EQ(platform::crypto::Base64Decode(" Zm9v\tYg==\n"), Of("foob"));
  // The refused texts cover a missing character, a foreign symbol, data after padding, misplaced
  // or excess padding, and a byte outside ASCII.
  for (const char* bad : {"Zm9", "Zm9v!", "Zg==Zg==", "Z===", "Zm=v", "Zm9v\x80"}) {
    EXPECT_FALSE(platform::crypto::Base64Decode(bad).has_value()) << bad;
  }
}

}  // namespace
