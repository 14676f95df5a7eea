/*
 * Checks the user data record, a map from signed 32-bit keys to unsigned 64-bit values that can be
 * read by key or by position. Positions follow key order, so they shift when entries are added or
 * removed. Copies replace what the destination held and share nothing with the source.
 */
#include <gtest/gtest.h>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaUserData> MakeUserData() {
  IRovaUserData* data = nullptr;
  EXPECT_EQ(CreateRovaUserData(&data, nullptr), S_OK);
  return ComPtr<IRovaUserData>::Adopt(data);
}

// Walks the positions from 0 to the count, so the vector shows the record's own order and a
// comparison checks order and content together.
std::vector<std::pair<INT, UINT64>> Entries(IRovaUserData* data) {
  std::vector<std::pair<INT, UINT64>> entries;
  for (INT i = 0; i < data->GetCount(); ++i) {
    INT key = 0;
    UINT64 value = 0;
    EXPECT_EQ(data->GetAt(i, &key, &value), S_OK);
    entries.emplace_back(key, value);
  }
  return entries;
}

using Entries_t = std::vector<std::pair<INT, UINT64>>;

TEST(UserData, EntriesComeBackInKeyOrderOneValuePerKey) {
  auto data = MakeUserData();
  ASSERT_EQ(data->SetValue(5, 50), S_OK);
  ASSERT_EQ(data->SetValue(1, 10), S_OK);
  // A negative key sorts before the positive ones, and the largest 64-bit value must come back
  // whole.
  ASSERT_EQ(data->SetValue(-3, UINT64_MAX), S_OK);
  // Setting key 5 again replaces 50 with 55 and adds no second entry.
  ASSERT_EQ(data->SetValue(5, 55), S_OK);
  EXPECT_EQ(Entries(data.Get()), (Entries_t{{-3, UINT64_MAX}, {1, 10}, {5, 55}}));
}

TEST(UserData, LookupsAndRemovals) {
  auto data = MakeUserData();
  ASSERT_EQ(data->SetValue(1004, 27000000), S_OK);
  ASSERT_EQ(data->SetValue(7, 70), S_OK);

  UINT64 value = 99;
  EXPECT_EQ(data->GetValue(1004, &value), S_OK);
  EXPECT_EQ(value, 27000000u);
  // Reset to a marker, so an output written for the missing key would show.
  value = 99;
  EXPECT_EQ(data->GetValue(8, &value), E_INVALIDARG);
  EXPECT_EQ(value, 99u) << "a missing key leaves the output untouched";

  EXPECT_EQ(data->Remove(8), S_FALSE);
  EXPECT_EQ(data->GetCount(), 2);
  EXPECT_EQ(data->Remove(7), S_OK);
  EXPECT_EQ(Entries(data.Get()), (Entries_t{{1004, 27000000}}));

  // One entry is left, so 1 is the first index past the end. The null outputs also show that a bad
  // index is refused without writing to them.
  for (INT index : {-1, 1, 100}) {
    EXPECT_EQ(data->GetAt(index, nullptr, nullptr), E_INVALIDARG) << index;
    EXPECT_EQ(data->RemoveAt(index), E_INVALIDARG) << index;
  }
  EXPECT_EQ(data->RemoveAt(0), S_OK);
  EXPECT_EQ(data->GetCount(), 0);
}

TEST(UserData, CloneAndCopyToLeaveExactlyTheSourceEntries) {
  auto source = MakeUserData();
  ASSERT_EQ(source->SetValue(3, 30), S_OK);
  ASSERT_EQ(source->SetValue(1, 10), S_OK);

  ComPtr<IRovaUserData> clone;
  ASSERT_EQ(source->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Entries(clone.Get()), Entries(source.Get()));

  auto destination = MakeUserData();
  ASSERT_EQ(destination->SetValue(2, 20), S_OK);
  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  // Key 2 is gone from the destination: CopyTo replaces the entries and does not merge them.
  EXPECT_EQ(Entries(destination.Get()), (Entries_t{{1, 10}, {3, 30}}));

  ASSERT_EQ(source->CopyTo(source.Get()), S_OK);
  EXPECT_EQ(Entries(source.Get()), (Entries_t{{1, 10}, {3, 30}})) << "a copy onto itself keeps the entries";

  ASSERT_EQ(source->Clear(), S_OK);
  EXPECT_EQ(destination->GetCount(), 2) << "copies do not share entries";
}

}  // namespace
