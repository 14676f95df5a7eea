// The read-ahead's reuse of the arrays its owner is done with.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "TeskRemuxer/sourcerun/SourceReadAhead.h"

namespace {

// Units read while arrays come back are read into those arrays instead of
// new ones; the units already handed out keep theirs, so no address comes
// twice unless an array was reused.
TEST(SourceReadAheadTest, UnitsAreReadIntoTheArraysHandedBack) {
  constexpr int kUnits = 600;
  constexpr std::size_t kUnitBytes = 5000;
  int read = 0;
  SourceReadAhead::ReadUnit video = [&read](SourceReadAhead::Unit& unit) {
    if (read == kUnits) {
      unit.hr = S_FALSE;
      return;
    }
    unit.bytes.assign(kUnitBytes, static_cast<std::uint8_t>(read));
    unit.presentationTime = read++;
  };
  SourceReadAhead readAhead(video, nullptr);
  std::vector<SourceReadAhead::Unit> received;
  std::set<const std::uint8_t*> handedBack;
  int reused = 0;
  for (;;) {
    SourceReadAhead::Unit unit = readAhead.Next(SourceReadAhead::kVideo);
    if (unit.hr != S_OK) break;
    ASSERT_EQ(unit.bytes.size(), kUnitBytes);
    EXPECT_EQ(unit.bytes.front(), static_cast<std::uint8_t>(unit.presentationTime));
    if (handedBack.count(unit.bytes.data())) ++reused;
    handedBack.insert(unit.bytes.data());
    readAhead.Recycle(SourceReadAhead::kVideo, std::move(unit.bytes));
    received.push_back(std::move(unit));
  }
  EXPECT_EQ(received.size(), static_cast<std::size_t>(kUnits));
  EXPECT_GT(reused, 0);
}

}  // namespace
