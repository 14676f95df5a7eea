/*
 * Checks the list of in and out pairs: it keeps them in the order added, spans them with the
 * lowest in and the highest out, and drops its current segment whenever the list changes. The
 * pairs are read back through Count and Get.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RovaPlayer/control/InOutList.h"

namespace {

std::vector<std::pair<INT, INT>> PairsOf(const InOutList& list) {
  std::vector<std::pair<INT, INT>> pairs;
  for (INT i = 0; i < list.Count(); ++i) {
    INT in = 0;
    INT out = 0;
    EXPECT_EQ(list.Get(i, &in, &out), S_OK);
    pairs.emplace_back(in, out);
  }
  return pairs;
}

TEST(InOutListTest, PairsKeepTheirOrderAndTheRangeSpansThem) {
  InOutList list;
  EXPECT_EQ(list.RangeIn(), InOutList::kNoIn);
  EXPECT_EQ(list.RangeOut(), 0);
  list.Add(40, 50);
  list.Add(10, 20);
  // Kept as given, though it covers nothing.
  list.Add(70, 60);
  EXPECT_EQ(PairsOf(list), (std::vector<std::pair<INT, INT>>{{40, 50}, {10, 20}, {70, 60}}));
  EXPECT_EQ(list.RangeIn(), 10);
  // The inverted pair counts too: its out of 60 is the highest, though it covers no frame.
  EXPECT_EQ(list.RangeOut(), 60);

  EXPECT_EQ(list.RemoveAt(1), S_OK);
  EXPECT_EQ(list.RangeIn(), 40);
  EXPECT_EQ(list.RangeOut(), 60);
  EXPECT_EQ(list.RemoveAt(2), E_INVALIDARG);
  EXPECT_EQ(list.RemoveAt(-1), E_INVALIDARG);
  EXPECT_EQ(list.Get(2, nullptr, nullptr), E_INVALIDARG);

  list.Add(40, 50);
  // Takes out both equal pairs, not just the first.
  list.Remove(40, 50);
  EXPECT_EQ(PairsOf(list), (std::vector<std::pair<INT, INT>>{{70, 60}}));
  EXPECT_EQ(list.RangeIn(), 70);
  EXPECT_EQ(list.RangeOut(), 60);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.RangeIn(), InOutList::kNoIn);
  EXPECT_EQ(list.RangeOut(), 0);
}

TEST(InOutListTest, EveryChangeEndsTheCurrentSegment) {
  InOutList list;
  list.Add(10, 20);
  list.Add(30, 40);
  list.Add(30, 40);
  // The changes build on each other and their order matters: a pair must be left for
  // SetCurrentSegment, so Clear comes last.
  for (int change = 0; change < 4; ++change) {
    list.SetCurrentSegment(list.Pairs().begin());
    ASSERT_NE(list.CurrentSegment(), list.End());
    switch (change) {
      case 0:
        list.Add(50, 60);
        break;
      case 1:
        EXPECT_EQ(list.RemoveAt(0), S_OK);
        break;
      case 2:
        list.Remove(30, 40);
        break;
      default:
        list.Clear();
    }
    EXPECT_EQ(list.CurrentSegment(), list.End()) << change;
  }
}

}  // namespace
