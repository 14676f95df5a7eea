// The paths a multiplexer reports from the files it has written.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "TeskEncEngine/output/OutputFileSeries.h"

namespace {

// Checks the two path lookups over a list of written files: one falls back to the prepared file
// when the list is empty, the other checks its index.
TEST(OutputPathsTest, CurrentPathIsTheLastWrittenOrThePreparedOne) {
  const PreparedOutputFile prepared;
  std::deque<std::wstring> written;
  // EXPECT_EQ compares the pointers, so the result must be the string held by prepared, not a
  // copy.
  EXPECT_EQ(CurrentOutputPath(written, prepared), prepared.Path().c_str());
  written = {L"/out/a.mp4", L"/out/a_2.mp4"};
  EXPECT_STREQ(CurrentOutputPath(written, prepared), L"/out/a_2.mp4");
}

TEST(OutputPathsTest, WrittenPathTakesOnlyTheIndexOfAFileWritten) {
  const std::deque<std::wstring> written = {L"/out/a.mp4", L"/out/a_2.mp4"};
  const wchar_t* path = nullptr;
  EXPECT_EQ(WrittenOutputPath(written, 0, &path), S_OK);
  EXPECT_STREQ(path, L"/out/a.mp4");
  EXPECT_EQ(WrittenOutputPath(written, 1, &path), S_OK);
  EXPECT_STREQ(path, L"/out/a_2.mp4");
  for (const INT outside : {-1, 2}) {
    // Cleared because the successful calls above left it set.
    path = nullptr;
    EXPECT_EQ(WrittenOutputPath(written, outside, &path), E_INVALIDARG) << outside;
    EXPECT_EQ(path, nullptr) << outside;
  }
}

}  // namespace
