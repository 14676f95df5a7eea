#include "platform/gfx/WindowPixelWrites.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using platform::gfx::WindowPixelWrites;

// A region left at key 10 of an image, followed by the writes noted after
// it, seen at a later key.
TEST(WindowPixelWrites, ARegionIsUntouchedOnlyWhileEveryLaterChangeIsANotedWriteElsewhere) {
  const QRect region(0, 0, 100, 50);
  struct Write {
    qint64 before;
    qint64 after;
    QRect region;
  };
  const struct {
    const char* name;
    std::initializer_list<Write> writes;
    qint64 now;
    bool untouched;
  } cases[] = {
      {"no change since", {}, 10, true},
      {"a change nothing noted", {}, 11, false},
      {"writes beside it, one after the other", {{10, 11, {100, 0, 100, 50}}, {11, 13, {0, 50, 100, 50}}}, 13, true},
      {"a write over part of it", {{10, 11, {100, 0, 100, 50}}, {11, 12, {90, 40, 20, 20}}}, 12, false},
      {"a change between two writes beside it", {{10, 11, {100, 0, 100, 50}}, {12, 13, {0, 50, 100, 50}}}, 13, false},
      {"a write beside it, then a change", {{10, 11, {100, 0, 100, 50}}}, 12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowPixelWrites writes;
    writes.Note(9, 10, region);
    for (const Write& write : c.writes) writes.Note(write.before, write.after, write.region);
    EXPECT_EQ(writes.Untouched(10, c.now, region), c.untouched);
  }
}

}  // namespace
