// Numbered runs of still files: which names make a run, how its file names
// are printed and where it ends.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "RovaReader/stills/StillSequence.h"

namespace {

// In order: a number with no name before it, digits followed by a letter, no digits, digits that
// belong to the folder, and two numbers above 2147483647, the largest INT.
TEST(StillSequenceTest, NamesThatAreNoRun) {
  for (const wchar_t* path : {L"/media/0042.png", L"/media/scan7b.png", L"/media/plain.png", L"/media/shot_7.d/x.png",
                              L"/media/shot_99999999999.png", L"/media/shot_2147483648.png"}) {
    EXPECT_FALSE(StillSequence::FromPath(path)) << path;
  }
}

TEST(StillSequenceTest, TheLargestNumberStillMakesARun) {
  const auto run = StillSequence::FromPath(L"/m/shot_2147483647.png");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->Start(), std::numeric_limits<INT>::max());
  // Numbers past 32 bits are never asked for.
  EXPECT_EQ(run->Count([](const std::wstring&) { return true; }), 1);
}

// The opened file's digit count is a minimum width: 7 + 3 prints as 0010, while 99 + 1 grows to
// 100. A %d in the name stays plain text, and the dot in the folder v2.1 does not count as the
// start of an extension.
TEST(StillSequenceTest, PrintsNumbersAtTheOpenedFilesWidth) {
  const struct {
    const wchar_t* path;
    INT start;
    INT index;
    const wchar_t* name;
  } cases[] = {
      {L"/m/shot_0007.avif", 7, 3, L"/m/shot_0010.avif"}, {L"/m/run_99.jpg", 99, 1, L"/m/run_100.jpg"},
      {L"/m/take%d_005.png", 5, 0, L"/m/take%d_005.png"}, {L"/m/v2.1/frame9", 9, 2, L"/m/v2.1/frame11"},
      {L"relative-12.tif", 12, 1, L"relative-13.tif"},
  };
  for (const auto& c : cases) {
    const auto run = StillSequence::FromPath(c.path);
    ASSERT_TRUE(run) << c.path;
    EXPECT_EQ(run->Start(), c.start) << c.path;
    EXPECT_EQ(run->FileName(c.index), c.name) << c.path;
  }
}

// From 7 the run finds 8, 9 and 10 and stops at 11, so it counts 4; 12 lies behind the gap and 6
// before the start.
TEST(StillSequenceTest, ARunEndsAtTheFirstMissingFile) {
  const std::set<std::wstring> files{L"/m/shot_0007.avif", L"/m/shot_0008.avif", L"/m/shot_0009.avif",
                                     L"/m/shot_0010.avif", L"/m/shot_0012.avif", L"/m/shot_0006.avif"};
  const auto run = StillSequence::FromPath(L"/m/shot_0007.avif");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->Count([&](const std::wstring& name) { return files.count(name) > 0; }), 4);
}

}  // namespace
