// Where an in/out range's still image lies on each file of its track.

#include <gtest/gtest.h>

#include "JovFilePlayer/frame/mainframe/OverlaySpan.h"

namespace {

TEST(OverlaySpanTest, TheRangeIsCutToEachFileAndCountedFromTheFilesFirstFrame) {
  struct Case {
    INT fileStart, fileEnd, in, out;
    std::optional<FileFrameSpan> span;
  } cases[] = {
      {0, 200, 100, 300, FileFrameSpan{100, 200}},  // the range runs past the first file's end
      {200, 500, 100, 300, FileFrameSpan{0, 100}},  // and into the second from its start
      {0, 200, 200, 300, std::nullopt},             // a range starting at a file's end adds nothing
      {200, 500, 100, 200, std::nullopt},           // nor one ending at a file's start
      {200, 500, 250, 260, FileFrameSpan{50, 60}},  // inside a file
      {200, 500, 0, 1000, FileFrameSpan{0, 300}},   // over the whole file
      {200, 500, 300, 300, std::nullopt},           // an empty range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverlaySpanOnFile(c.fileStart, c.fileEnd, c.in, c.out), c.span)
        << c.fileStart << "-" << c.fileEnd << " " << c.in << "-" << c.out;
  }
}

}  // namespace
