/*
 * Checks the comparison of a wide format string with the kinds of its arguments. One test covers
 * how a C++ type becomes a FormatArgument, the other how conversions consume those kinds in order
 * and whether the whole list matches.
 */
#include "platform/text/FormatCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

using platform::FormatArgument;

// The list's array lives until the call returns, so passing its bare pointer and length is enough.
bool Matches(const wchar_t* format, std::initializer_list<FormatArgument> arguments) {
  return platform::WideFormatMatches(format, arguments.begin(), arguments.size());
}

TEST(FormatCheck, ArgumentKindsFollowTheirTypes) {
  using platform::FormatArgumentOf;
  EXPECT_EQ(FormatArgumentOf<const wchar_t*>(), FormatArgument::WideText);
  EXPECT_EQ(FormatArgumentOf<wchar_t[8]>(), FormatArgument::WideText);
  EXPECT_EQ(FormatArgumentOf<const char*>(), FormatArgument::NarrowText);
  EXPECT_EQ(FormatArgumentOf<std::uint32_t>(), FormatArgument::Int32);
  // A wchar_t counts as an integer, which is why %c and %lc in the table below take Int32.
  EXPECT_EQ(FormatArgumentOf<wchar_t>(), FormatArgument::Int32);
  EXPECT_EQ(FormatArgumentOf<std::int64_t>(), FormatArgument::Int64);
  EXPECT_EQ(FormatArgumentOf<std::size_t>(), FormatArgument::Int64);
  EXPECT_EQ(FormatArgumentOf<float>(), FormatArgument::Double);
  EXPECT_EQ(FormatArgumentOf<void*>(), FormatArgument::OtherPointer);
  EXPECT_EQ(FormatArgumentOf<std::nullptr_t>(), FormatArgument::OtherPointer);
}

TEST(FormatCheck, ConversionsTakeArgumentsOfTheirKind) {
  using enum FormatArgument;
  struct Case {
    const wchar_t* format;
    std::initializer_list<FormatArgument> arguments;
    bool matches;
  };
  // A match needs every argument used and none lacking: \"%d %d\" with one Int32 fails, and so
  // does \"%d\" with two. Each star takes an Int32 of its own ahead of the value, so \"%*.*s\"
  // needs Int32, Int32, WideText. %p takes text pointers too, but no Int64. The width 99999999999
  // does not fit an int, so that format is refused even though its argument is an Int32.
  const Case cases[] = {
      {L"plain 100%%", {}, true},
      {L"%s", {WideText}, true},
      {L"%s", {NarrowText}, false},  // the mistake this check exists for
      {L"%S", {NarrowText}, true},
      {L"%S", {WideText}, false},
      {L"%hs|%ls|%ws", {NarrowText, WideText, WideText}, true},
      {L"%ls", {NarrowText}, false},
      {L"%c%C%lc%hc", {Int32, Int32, Int32, Int32}, true},
      {L"%d %u %x %ld %I32d", {Int32, Int32, Int32, Int32, Int32}, true},
      {L"%d", {Int64}, false},
      {L"%I64d %lld %I64x %zu %Iu", {Int64, Int64, Int64, Int64, Int64}, true},
      {L"%I64d", {Int32}, false},
      {L"%.2f %Lf", {Double, LongDouble}, true},
      {L"%f", {Int32}, false},
      {L"%p %n", {OtherPointer, OtherPointer}, true},
      {L"%p", {WideText}, true},
      {L"%p", {Int64}, false},
      {L"%*.*s", {Int32, Int32, WideText}, true},
      {L"%.*s", {Int64, WideText}, false},
      {L"%-8s|%08.3f", {WideText, Double}, true},
      {L"%y %d", {Int32}, true},  // an unknown conversion takes nothing
      {L"%d %d", {Int32}, false},
      {L"%d", {Int32, Int32}, false},
      {L"tail %", {}, true},
      {L"%99999999999d", {Int32}, false},
      {L"%s", {Unsupported}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.format, c.arguments), c.matches) << c.format;
}

}  // namespace
