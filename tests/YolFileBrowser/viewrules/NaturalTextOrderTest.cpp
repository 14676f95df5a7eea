// The natural text order: its cases, and its sort key checked against the
// plain comparison over many random texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "YolFileBrowser/viewrules/NaturalTextOrder.h"

namespace {

// Checks two routes to the same order: comparing two texts directly, and comparing their sort keys
// as plain strings. Both results are reduced to -1, 0 or 1, since only the sign carries meaning.
// Fixed cases pin the rules, long digit runs test how a key stores numbers, and random texts show
// that the two routes agree and that the order is consistent.
int Sign(int value) { return (value > 0) - (value < 0); }

int KeyOrder(const std::wstring& a, const std::wstring& b) {
  return Sign(NaturalSortKey(a).compare(NaturalSortKey(b)));
}

TEST(NaturalTextOrderTest, Cases) {
  // Digit runs compare by value, so "a01" equals "a1", and in "x9y" against "x09z" the letters
  // decide. Punctuation comes before digits and digits before letters, and case is ignored beyond
  // ASCII too.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int order;
  } const cases[] = {
      {L"Clip 2", L"Clip 10", -1},
      {L"abc", L"ABC", 0},
      {L"a01", L"a1", 0},
      {L"", L"a", -1},
      {L"", L"", 0},
      {L"x9", L"x10", -1},
      {L"x9y", L"x09z", -1},
      {L"10", L"9", 1},
      {L"1", L"a", -1},
      {L"_", L"1", -1},
      {L" ", L"-", -1},
      {L"a b", L"ab", -1},
      {L"file 2.mp4", L"file 10.mp4", -1},
      {L"00000000000000000000000000000000000001", L"999999999999999999999999", -1},
      {L"123456789012345678901234567890", L"123456789012345678901234567891", -1},
      {L"ÄBC", L"äbc", 0},
      {L"ŁÓDŹ", L"łódź", 0},
      {L"ΩMEGA", L"ωmega", 0},
      {L"ЖУК", L"жук", 0},
      {L"ＡＢ", L"ａｂ", 0},
      {L"z", L"ä", -1},
      {L"日本2", L"日本10", -1},
      {L"a", L"a0", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNaturalText(c.a, c.b)), c.order) << "a=" << testing::PrintToString(std::wstring(c.a));
    // Swapping the texts must flip the sign, or a sort could give different results for different
    // input orders.
    EXPECT_EQ(Sign(CompareNaturalText(c.b, c.a)), -c.order) << "a=" << testing::PrintToString(std::wstring(c.a));
    EXPECT_EQ(KeyOrder(c.a, c.b), c.order) << "a=" << testing::PrintToString(std::wstring(c.a));
  }
}

TEST(NaturalTextOrderTest, NumbersOfManyDigits) {
  // Counts of 128 digits and more take more than one byte in a key.
  const std::wstring longer(130, L'7');
  // The shorter number starts with the larger digit, so comparing digit by digit from the left
  // would get this wrong; the digit count must decide first.
  const std::wstring shorter(127, L'9');
  EXPECT_GT(CompareNaturalText(longer, shorter), 0);
  EXPECT_EQ(KeyOrder(longer, shorter), 1);
  // With equal numbers, the text after them has to decide, so the key must not let the digits run
  // into it.
  EXPECT_EQ(KeyOrder(L"x" + longer + L"a", L"x" + longer + L"b"), -1);
  EXPECT_EQ(KeyOrder(std::wstring(3000, L'1'), std::wstring(2999, L'9')), 1);
}

TEST(NaturalTextOrderTest, KeyOrderEqualsTheComparisonAndIsATotalOrder) {
  // Few characters and short texts give many equal or nearly equal pairs: both cases, zeros,
  // digits, punctuation and letters outside ASCII.
  const wchar_t alphabet[] = L"aAbZz0019 -_.ÄäĀāΣσက日😀";
  std::mt19937 random(7);
  std::vector<std::wstring> texts;
  for (int i = 0; i < 600; ++i) {
    std::wstring text;
    const int length = static_cast<int>(random() % 7);
    // The size is reduced by one to leave out the terminating null.
    for (int j = 0; j < length; ++j) text += alphabet[random() % (std::size(alphabet) - 1)];
    texts.push_back(text);
  }
  for (const std::wstring& a : texts)
    for (const std::wstring& b : texts)
      ASSERT_EQ(Sign(CompareNaturalText(a, b)), KeyOrder(a, b))
          << testing::PrintToString(a) << " " << testing::PrintToString(b);
  // Sorted by the comparison, every later text is at least the earlier one.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::wstring& a, const std::wstring& b) { return CompareNaturalText(a, b) < 0; });
  // Compares every pair and not just neighbours, because an order that is not transitive could
  // still look right between neighbours.
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) ASSERT_LE(CompareNaturalText(texts[i], texts[j]), 0);
}

}  // namespace
