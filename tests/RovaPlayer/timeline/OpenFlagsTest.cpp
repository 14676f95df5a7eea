/*
 * Checks with tables how the flags of one open are shared out: what the reader of each track gets
 * and what the preview gets.
 */
#include <gtest/gtest.h>

#include "RovaPlayer/timeline/OpenFlags.h"

namespace {

TEST(OpenFlagsTest, ReaderFlagsOfEachTrack) {
  struct Case {
    UINT open;
    INT track;
    UINT reader;
  };
  // Bits 4, 8 and 20 each begin a group of four with one bit per track: 0x200 is bit 9, so track 1
  // alone gets 0x2, added to the 0x10 that each result holds.
  const Case cases[] = {
      {0x0, 0, 0x10},
      // The decoder of each track's own bit only.
      {0x10, 0, 0x11},
      {0x10, 1, 0x10},
      {0x80, 3, 0x11},
      {0x200, 1, 0x12},
      {0x200, 0, 0x10},
      {0x400000, 2, 0x410},
      {0x400000, 3, 0x10},
      {0xF0 | 0xF00 | 0xF00000, 2, 0x413},
      // Bits every track shares.
      {0x1000, 3, 0x18},
      {0x2000, 0, 0x14},
      {0x8000, 1, 0x30},
      {0x10000, 0, 0x90},
      {0x20000, 0, 0x110},
      {0x40000, 0, 0x210},
      {0x80000, 0, 0x810},
      {0x2000000, 0, 0x1010},
      // Flags that are not the readers' reach none of them.
      {0x1 | 0x2 | 0x8 | 0x4000 | 0x1000000, 0, 0x10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReaderOpenFlags(c.open, c.track), c.reader) << std::hex << c.open << " track " << c.track;
}

TEST(OpenFlagsTest, PreviewFlags) {
  struct Case {
    UINT open;
    INT preview;
  };
  // The last case sets every bit except 0x2 and 0x8, so no other bit may reach the preview.
  for (const Case c : {Case{0x0, 0x0}, Case{0x2, 0x1}, Case{0x8, 0x4}, Case{0xA, 0x5}, Case{0xFFFFFFF5, 0x0}})
    EXPECT_EQ(PreviewCreationFlags(c.open), c.preview) << std::hex << c.open;
}

}  // namespace
