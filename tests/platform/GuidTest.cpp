/*
 * Checks GUIDs made from literals at compile time and parsed from text at run time against one
 * sample value, then their printing, their refusal of malformed text and their ordering.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

namespace {

constexpr GUID kSample = platform::MakeGuid("{5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E}");

TEST(Guid, CompileTimeLiteralHasTheRegistryByteOrder) {
  EXPECT_EQ(kSample.Data1, 0x5EECD6EEu);
  EXPECT_EQ(kSample.Data2, 0xD11B);
  EXPECT_EQ(kSample.Data3, 0x43B3);
  // The last eight bytes stand in the order of the text: 8CA0 first, then ECF0796FDA4E.
  const std::uint8_t tail[8] = {0x8C, 0xA0, 0xEC, 0xF0, 0x79, 0x6F, 0xDA, 0x4E};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kSample.Data4[i], tail[i]) << i;
}

TEST(Guid, TextRoundTripsInUpperCaseWithBraces) {
  EXPECT_EQ(platform::GuidToString(kSample), L"{5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E}");
  // Parsing takes either case, with or without braces, and both wide and narrow text.
  EXPECT_EQ(platform::ParseGuid(L"5eecd6ee-d11b-43b3-8ca0-ecf0796fda4e"), kSample);
  EXPECT_EQ(platform::ParseGuid(std::string("{5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E}")), kSample);
}

TEST(Guid, MalformedTextIsRefused) {
  for (const wchar_t* text : {L"", L"{5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E", L"5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4",
                              L"5EECD6EE+D11B-43B3-8CA0-ECF0796FDA4E", L"5EECD6EG-D11B-43B3-8CA0-ECF0796FDA4E",
                              L"{5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E}x"})
    EXPECT_FALSE(platform::ParseGuid(text).has_value()) << text;

  // A wide character whose low byte is a hex digit is still no hex digit.
  std::wstring wide = L"5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E";
  // The low byte 0x35 is the digit 5 that stood here before, so a parser that narrowed characters
  // first would accept both this and 0x135.
  wide[0] = static_cast<wchar_t>(0xFFFFFF35);
  EXPECT_FALSE(platform::ParseGuid(wide).has_value());
  wide[0] = static_cast<wchar_t>(0x135);
  EXPECT_FALSE(platform::ParseGuid(wide).has_value());
}

TEST(Guid, OrderingComparesFieldsInTurn) {
  GUID larger = kSample;
  // Only the last byte differs, 4F against 4E, so the comparison must reach the end of Data4.
  larger.Data4[7]++;
  EXPECT_TRUE(kSample < larger);
  EXPECT_FALSE(larger < kSample);
  EXPECT_FALSE(kSample == larger);
  EXPECT_TRUE(GUID_NULL < kSample);
}

}  // namespace
