// A remux job's sections by the split duration, its progress over them and
// the numbered names of its outputs.
#include <gtest/gtest.h>

#include "JovExEncode/remuxprocess/RemuxSections.h"

namespace {

// Positions count 27,000,000 units to the second. They need 64 bits: 150 * kSecond is
// 4,050,000,000, more than a 32-bit INT holds.
constexpr INT64 kSecond = 27000000;

TEST(RemuxSections, SourcesAreCutBySplitDuration) {
  const std::vector<RemuxSection> sources{
      {L"/a.ts", 0, 150 * kSecond}, {L"/b.ts", 10 * kSecond, 20 * kSecond}, {L"/empty.ts", 0, 0}};
  // The first source gives 0 to 60, 60 to 120 and a short last piece of 120 to 150 s. The second
  // is 10 s long, so it stays in one piece that keeps its own IN of 10 s.
  const std::vector<RemuxSection> sections = MakeRemuxSections(sources, 60 * kSecond);
  ASSERT_EQ(4u, sections.size()) << "60, 60 and 30 s of the first, 10 s of the second, nothing of the empty one";
  EXPECT_EQ(0, sections[0].in);
  EXPECT_EQ(60 * kSecond, sections[0].out);
  EXPECT_EQ(120 * kSecond, sections[2].in);
  EXPECT_EQ(150 * kSecond, sections[2].out);
  EXPECT_EQ(L"/b.ts", sections[3].path);
  EXPECT_EQ(10 * kSecond, sections[3].in);

  const std::vector<RemuxSection> whole = MakeRemuxSections(sources, 0);
  ASSERT_EQ(2u, whole.size()) << "one section a source, none for no length";
  EXPECT_EQ(150 * kSecond, whole[0].out);
  EXPECT_TRUE(MakeRemuxSections({{L"/empty.ts", 0, 0}}, 0).empty());
}

TEST(RemuxSections, ProgressIsWeightedByTheSectionsLengths) {
  struct Case {
    const char* name;
    std::vector<RemuxSection> sections;
    size_t current;
    INT value;
    INT expected;
  };
  // The weights are 10/40 and 30/40, so the second section at 500 of 1000 gives 250 + 500 * 30/40
  // = 625.
  const std::vector<RemuxSection> tenThirty{{L"/a", 0, 10 * kSecond}, {L"/a", 10 * kSecond, 40 * kSecond}};
  // One IN of -1 drops the weighting for the whole list, even for /b, whose length is known. Each
  // section then counts a half: the second at 500 gives 500 + 250 = 750.
  const std::vector<RemuxSection> unset{{L"/a", -1, 10 * kSecond}, {L"/b", 0, 30 * kSecond}};
  const Case cases[] = {
      {"10 s and 30 s, the second at 500", tenThirty, 1, 500, 625},
      {"the first at its start", tenThirty, 0, 0, 0},
      {"the first done", tenThirty, 0, 1000, 250},
      {"the last done", tenThirty, 1, 1000, 1000},
      {"an unset IN counts sections", unset, 1, 500, 750},
      {"an unset IN, the first at 500", unset, 0, 500, 250},
      {"sections without length", {{L"/a", 5, 5}}, 0, 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, RemuxProgress(c.sections, c.current, c.value));
  }
}

TEST(RemuxSections, NumbersOutputNamesFromTheSecondOnWhenOverwriting) {
  EXPECT_EQ(L"/out/clip.mp4", MakeSequencedOutputPath(L"/out/clip.mp4", 0, 1));
  EXPECT_EQ(L"/out/clip-0002.mp4", MakeSequencedOutputPath(L"/out/clip.mp4", 2, 1));
  EXPECT_EQ(L"/out/clip.mp4", MakeSequencedOutputPath(L"/out/clip.mp4", 2, 0)) << "the engine numbers it then";
  // The dot here belongs to the folder, so the number goes to the end of the path and not in front
  // of ".d".
  EXPECT_EQ(L"/out.d/clip-0010", MakeSequencedOutputPath(L"/out.d/clip", 10, 1));
}

}  // namespace
