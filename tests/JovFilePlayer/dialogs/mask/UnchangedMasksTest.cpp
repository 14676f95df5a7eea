// Rectangles the user left alone come back from the editor exactly as they
// were stored; drawn, moved or deleted ones as the overlay has them.

#include <gtest/gtest.h>

#include "JovFilePlayer/dialogs/mask/UnchangedMasks.h"

namespace {

// RECT has no equality operator of its own, so the rectangles are copied into this type, whose
// defaulted comparison lets EXPECT_EQ compare whole vectors, order included.
struct Edges {
  LONG left, top, right, bottom;
  friend bool operator==(const Edges&, const Edges&) = default;
};

std::vector<Edges> EdgesOf(const std::vector<RECT>& rects) {
  std::vector<Edges> edges;
  for (const RECT& r : rects) edges.push_back({r.left, r.top, r.right, r.bottom});
  return edges;
}

// Two stored rectangles, the first reversed, and how the overlay shows them.
const std::vector<RECT> kStored = {{500, 600, 100, 200}, {10, 10, 30, 30}};
// Entry i belongs to stored rectangle i. The first has its edges put in order and its right and
// bottom pulled in, 500 to 496 and 600 to 598, so returning a shown rectangle in place of the
// stored one fails the test.
const std::vector<std::optional<RECT>> kShown = {RECT{100, 200, 496, 598}, RECT{10, 10, 28, 28}};

}  // namespace

TEST(UnchangedMasks, UntouchedRectanglesKeepTheirStoredEdges) {
  const struct {
    const char* name;
    std::vector<RECT> stored;
    std::vector<std::optional<RECT>> shown;
    std::vector<RECT> returned;
    // The expected result, in the order of the returned rectangles. Where two stored ones are
    // shown alike, the first return takes {0, 0, 11, 11}, the second {0, 0, 10, 10}, and the third
    // finds none left and stays as returned.
    std::vector<Edges> kept;
  } cases[] = {
      {"none touched", kStored, kShown, {{100, 200, 496, 598}, {10, 10, 28, 28}}, EdgesOf(kStored)},
      {"one moved",
       kStored,
       kShown,
       {{100, 200, 496, 598}, {40, 40, 58, 58}},
       {{500, 600, 100, 200}, {40, 40, 58, 58}}},
      {"one deleted", kStored, kShown, {{10, 10, 28, 28}}, {{10, 10, 30, 30}}},
      {"one drawn",
       kStored,
       kShown,
       {{100, 200, 496, 598}, {10, 10, 28, 28}, {7, 7, 9, 9}},
       {{500, 600, 100, 200}, {10, 10, 30, 30}, {7, 7, 9, 9}}},
      {"two shown alike, each restored once",
       {{0, 0, 11, 11}, {0, 0, 10, 10}},
       {RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}},
       {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
       {{0, 0, 11, 11}, {0, 0, 10, 10}, {0, 0, 10, 10}}},
      {"one the overlay dropped is never matched",
       {{5, 5, 5, 9}, {10, 10, 30, 30}},
       {std::nullopt, RECT{10, 10, 28, 28}},
       {{10, 10, 28, 28}},
       {{10, 10, 30, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EdgesOf(KeepUnchangedMasks(c.stored, c.shown, c.returned)), c.kept);
  }
}
