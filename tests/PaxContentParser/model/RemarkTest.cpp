// The remark list: records by position and by index.

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ContentParserTest.h"

namespace {

using Record = std::tuple<LONG, std::wstring, std::wstring>;

// Each test starts with the empty remark list of a channel that was created but never added to the
// document. The local channel pointer is gone after SetUp, so the reference in remarks_ is all the
// fixture keeps. Fill and Records turn the list into plain tuples, which lets a test state its
// whole content before and after a change.
class RemarkList : public ContentParserTest {
 protected:
  void SetUp() override {
    ContentParserTest::SetUp();
    ComPtr<IHdpChannel> channel;
    ASSERT_EQ(document_->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(channel.As(remarks_), S_OK);
  }
  void TearDown() override {
    remarks_ = nullptr;
    ContentParserTest::TearDown();
  }

  // A failed ASSERT leaves only this helper, not the calling test. The strings cannot pass a null
  // text, so tests that need one call AddRemark themselves.
  void Fill(const std::vector<Record>& records) {
    for (const auto& [index, name, value] : records)
      ASSERT_EQ(remarks_->AddRemark(index, name.c_str(), value.c_str()), S_OK);
  }

  // Gives the records in position order, with their texts copied, so the result does not depend on
  // later changes to the list. The check is an EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  std::vector<Record> Records() const {
    std::vector<Record> records;
    for (LONG i = 0; i < remarks_->GetRemarkCount(); ++i) {
      LONG index = 0;
      LPCWSTR name = nullptr;
      LPCWSTR value = nullptr;
      EXPECT_EQ(remarks_->GetRemark(i, &index, &name, &value), S_OK);
      records.emplace_back(index, name, value);
    }
    return records;
  }

  ComPtr<IHdpCommonRemark> remarks_;
};

TEST_F(RemarkList, AddKeepsDuplicatesAndGetFillsOnlyTheAskedParts) {
  EXPECT_EQ(remarks_->GetRemarkCount(), 0);
  // The marker 99 must survive the refused read of the empty list.
  LONG index = 99;
  EXPECT_EQ(remarks_->GetRemark(0, &index, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(index, 99);

  Fill({{1, L"a", L"x"}, {1, L"a", L"x"}});
  // When adding, a null name and a null value are both stored as empty texts. This differs from
  // the changing calls, where a null value removes the record.
  ASSERT_EQ(remarks_->AddRemark(2, nullptr, nullptr), S_OK);
  EXPECT_EQ(Records(), (std::vector<Record>{{1, L"a", L"x"}, {1, L"a", L"x"}, {2, L"", L""}}));
  LPCWSTR value = nullptr;
  // Null output pointers mean that the caller does not want that part; they are no error.
  ASSERT_EQ(remarks_->GetRemark(1, nullptr, nullptr, &value), S_OK);
  EXPECT_STREQ(value, L"x");
  EXPECT_EQ(remarks_->GetRemark(-1, nullptr, nullptr, &value), E_INVALIDARG);
  EXPECT_EQ(remarks_->GetRemark(3, nullptr, nullptr, &value), E_INVALIDARG);
}

TEST_F(RemarkList, ChangesByPositionAndByIndex) {
  struct Case {
    const char* name;
    std::function<HRESULT(IHdpCommonRemark*)> change;
    HRESULT expected;
    // The whole list expected after the change. Refused changes and those that match nothing
    // expect the start list again, which proves that they had no side effect.
    std::vector<Record> after;
  };
  // Index 1 stands at positions 0 and 2, with another index between them. A change by index must
  // reach both records, while a change by position must touch only one, and mixing up the two
  // numbers shows in the result.
  const std::vector<Record> start = {{1, L"a", L"x"}, {2, L"b", L"y"}, {1, L"c", L"z"}};
  const std::vector<Case> cases = {
      {"update every record of an index",
       [](IHdpCommonRemark* r) { return r->UpdateRemarkByIndex(1, L"b", L"y"); },
       S_OK,
       {{1, L"b", L"y"}, {2, L"b", L"y"}, {1, L"b", L"y"}}},
      {"update with a null name empties it",
       [](IHdpCommonRemark* r) { return r->UpdateRemarkByIndex(2, nullptr, L"v"); },
       S_OK,
       {{1, L"a", L"x"}, {2, L"", L"v"}, {1, L"c", L"z"}}},
      {"update of an absent index adds nothing",
       [](IHdpCommonRemark* r) { return r->UpdateRemarkByIndex(3, L"n", L"v"); }, S_FALSE, start},
      {"update with a null value removes every record of the index",
       [](IHdpCommonRemark* r) { return r->UpdateRemarkByIndex(1, L"n", nullptr); },
       S_OK,
       {{2, L"b", L"y"}}},
      {"set replaces the whole record",
       [](IHdpCommonRemark* r) { return r->SetRemark(0, 5, nullptr, L"v"); },
       S_OK,
       {{5, L"", L"v"}, {2, L"b", L"y"}, {1, L"c", L"z"}}},
      {"set with a null value removes the record",
       [](IHdpCommonRemark* r) { return r->SetRemark(1, 5, L"n", nullptr); },
       S_OK,
       {{1, L"a", L"x"}, {1, L"c", L"z"}}},
      {"set past the end", [](IHdpCommonRemark* r) { return r->SetRemark(3, 5, L"n", L"v"); }, E_INVALIDARG, start},
      {"remove by position keeps the order",
       [](IHdpCommonRemark* r) { return r->RemoveRemark(0); },
       S_OK,
       {{2, L"b", L"y"}, {1, L"c", L"z"}}},
      {"remove at -1", [](IHdpCommonRemark* r) { return r->RemoveRemark(-1); }, E_INVALIDARG, start},
      {"remove every record of an index",
       [](IHdpCommonRemark* r) { return r->RemoveRemarkByIndex(1); },
       S_OK,
       {{2, L"b", L"y"}}},
      {"remove an absent index", [](IHdpCommonRemark* r) { return r->RemoveRemarkByIndex(7); }, S_FALSE, start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (remarks_->GetRemarkCount() > 0) ASSERT_EQ(remarks_->RemoveRemark(0), S_OK);
    // Every case begins from the same three records, since the loop above has emptied what the
    // previous case left.
    Fill(start);
    EXPECT_EQ(c.change(remarks_.Get()), c.expected);
    EXPECT_EQ(Records(), c.after);
  }
}

// A client that renames by index often passes the texts it just read from
// the list; they must be taken before the first record changes.
TEST_F(RemarkList, UpdateByIndexMayTakeItsTextsFromTheRecordsItChanges) {
  // Texts this long do not fit inside a string object, so overwriting the record could free or
  // reuse the very memory that the caller's pointers refer to.
  const std::wstring longName = L"a remark name long enough to live on the heap";
  const std::wstring longValue = L"a remark value long enough to live on the heap";
  struct Case {
    const char* name;
    bool nameFromList;
    bool valueFromList;
    std::vector<Record> after;
  };
  const std::vector<Case> cases = {
      {"name of the first record", true, false, {{1, longName, L"v"}, {2, L"b", L"y"}, {1, longName, L"v"}}},
      {"value of the first record", false, true, {{1, L"n", longValue}, {2, L"b", L"y"}, {1, L"n", longValue}}},
      {"both", true, true, {{1, longName, longValue}, {2, L"b", L"y"}, {1, longName, longValue}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (remarks_->GetRemarkCount() > 0) ASSERT_EQ(remarks_->RemoveRemark(0), S_OK);
    // The source record comes first and shares index 1 with the last one. If the texts were read
    // again after position 0 had changed, position 2 would get the wrong content.
    Fill({{1, longName, longValue}, {2, L"b", L"y"}, {1, L"c", L"z"}});
    LPCWSTR name = nullptr;
    LPCWSTR value = nullptr;
    ASSERT_EQ(remarks_->GetRemark(0, nullptr, &name, &value), S_OK);
    // The pointers from the list are passed back without a copy. In the first case the name comes
    // from position 0 and the value is v, so positions 0 and 2 both end with the long name and v,
    // and index 2 is untouched.
    EXPECT_EQ(remarks_->UpdateRemarkByIndex(1, c.nameFromList ? name : L"n", c.valueFromList ? value : L"v"), S_OK);
    EXPECT_EQ(Records(), c.after);
  }
}

TEST_F(RemarkList, TextsOfARecordStayValidWhileOtherRecordsComeAndGo) {
  Fill({{1, L"a first name long enough to live on the heap", L"x"}, {2, L"short", L"v"}});
  LPCWSTR name = nullptr;
  // The pointer is taken at position 1. Removing position 0 then moves that record to the front,
  // and the hundred additions make the list grow far beyond its old size. Neither may move or free
  // the text the client still holds.
  ASSERT_EQ(remarks_->GetRemark(1, nullptr, &name, nullptr), S_OK);
  ASSERT_EQ(remarks_->RemoveRemark(0), S_OK);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(remarks_->AddRemark(3, L"n", L"v"), S_OK);
  EXPECT_STREQ(name, L"short");
}

}  // namespace
