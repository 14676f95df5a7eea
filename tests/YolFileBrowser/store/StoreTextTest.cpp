// The GUID text and the placeholder lists of the stores' IN clauses.

#include <gtest/gtest.h>

#include <string>

#include "YolFileBrowser/store/GuidText.h"
#include "YolFileBrowser/store/SqlPlaceholderList.h"

namespace {

// A GUID value holds no letter case, so this upper-case spelling and the lower-case text expected
// below stand for the same value.
constexpr GUID kGuid = platform::MakeGuid("D981D1E1-9EC2-4E46-B179-596CED552B2A");

TEST(GuidTextTest, IsLowerCaseWithoutBraces) {
  EXPECT_EQ(FormatGuidText(kGuid), L"d981d1e1-9ec2-4e46-b179-596ced552b2a");
  EXPECT_EQ(FormatGuidText(GUID_NULL), L"00000000-0000-0000-0000-000000000000");
}

TEST(GuidTextTest, ReadsEitherCaseAndRefusesOtherForms) {
  EXPECT_EQ(ParseGuidText(L"d981d1e1-9ec2-4e46-b179-596ced552b2a"), kGuid);
  EXPECT_EQ(ParseGuidText(L"D981D1E1-9EC2-4E46-B179-596CED552B2A"), kGuid);
  // In order these are the braced form, the form without hyphens, one digit short, the right
  // length with "g" for a hex digit, and the empty text. Their lengths 38, 32, 35, 36 and 0 all
  // differ, so the length printed on failure tells which one was accepted.
  for (const wchar_t* refused : {L"{d981d1e1-9ec2-4e46-b179-596ced552b2a}", L"d981d1e19ec24e46b179596ced552b2a",
                                 L"d981d1e1-9ec2-4e46-b179-596ced552b2", L"d981d1e1-9ec2-4e46-b179-596ced552b2g", L""})
    EXPECT_FALSE(ParseGuidText(refused).has_value()) << std::wstring(refused).size();
}

// The marks expected are the smaller of batch and total - start, or 0 once start reaches total:
// 2500 rows from 2000 in batches of 1000 leave 500.
struct PlaceholderCase {
  std::size_t start;
  std::size_t total;
  std::size_t batch;
  std::size_t marks;
};

TEST(SqlPlaceholderListTest, NamesTheRowsOfOneBatch) {
  // In the last case 10 plus the largest size wraps to 9, so an end reckoned by that sum would lie
  // before the start. The 10 rows left are still expected.
  const PlaceholderCase cases[] = {{0, 2500, 1000, 1000},
                                   {1000, 2500, 1000, 1000},
                                   {2000, 2500, 1000, 500},
                                   {3000, 2500, 1000, 0},
                                   {2500, 2500, 1000, 0},
                                   {0, 1, 1000, 1},
                                   {0, 3, 1000, 3},
                                   {0, 5, 0, 0},
                                   // start + batch beyond the largest size
                                   {10, 20, static_cast<std::size_t>(-1), 10}};
  for (const PlaceholderCase& c : cases) {
    std::string expected;
    // The comma goes before each mark but the first, so 3 marks read "?,?,?" and 0 marks leave the
    // text empty.
    for (std::size_t i = 0; i < c.marks; ++i) expected += i ? ",?" : "?";
    EXPECT_EQ(MakeSqlPlaceholderList(c.start, c.total, c.batch), expected)
        << c.start << ", " << c.total << ", " << c.batch;
  }
}

}  // namespace
