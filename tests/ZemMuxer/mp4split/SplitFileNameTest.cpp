/*
 * Checks the naming of split output files: a table pairs a path, a style and a number with the
 * wanted path, and one loop tries the rows. Styles differ in separator, brackets and zero padding,
 * and a dot in a folder name isn't taken for an extension.
 */
#include <gtest/gtest.h>

#include "ZemMuxer/mp4split/SplitFileName.h"

namespace {

TEST(SplitFileName, EveryStyleNumbersTheNameBeforeItsExtension) {
  const struct {
    std::uint32_t style;
    std::uint32_t n;
    const wchar_t* path;
    const wchar_t* expected;
  } cases[] = {
      {0, 1, L"/out/clip.mp4", L"/out/clip(1).mp4"},
      {1, 1, L"/out/clip.mp4", L"/out/clip-01.mp4"},
      {1, 2, L"/out/clip.mp4", L"/out/clip-02.mp4"},
      {2, 1, L"/out/clip.mp4", L"/out/clip_1.mp4"},
      {3, 1, L"/out/clip.mp4", L"/out/clip_(1).mp4"},
      {4, 1, L"/out/clip.mp4", L"/out/clip_001.mp4"},
      {5, 12, L"/out/clip.mp4", L"/out/clip_(012).mp4"},
      {6, 3, L"/out/clip.mp4", L"/out/clip(3).mp4"},
      {1, 1, L"/out/clip", L"/out/clip-01"},
      {2, 1, L"/out.d/clip", L"/out.d/clip_1"},
      {0, 1, L"/out/Müller 山田.MP4", L"/out/Müller 山田(1).MP4"},
  };
  for (const auto& each : cases) EXPECT_EQ(SplitFileName(each.path, each.style, each.n), each.expected) << each.style;
}

}  // namespace
