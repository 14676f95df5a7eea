// The byte buffer, the finder's record layouts and the lists made outside
// the items.

#include <gtest/gtest.h>

#include <cstring>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderStartupConditions.h"
#include "YolFileBrowser/store/CByteBuffer.h"
#include "YolFileBrowser/store/CCatalogInfoCondition.h"
#include "support/RecordingLogWriter.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<BYTE>;

ComPtr<IByteBuffer> NewBuffer(ULONG size) {
  ComPtr<IByteBuffer> buffer;
  // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_EQ(CreateByteBuffer(buffer.ReleaseAndGetAddressOf(), size), S_OK);
  return buffer;
}

// Works on the address modulo 16, so a null pointer would count as aligned. The empty buffer test
// asserts a non-null block first for that reason.
bool Aligned(const BYTE* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

TEST(ByteBuffer, AnEmptyBufferHasAnAlignedBlock) {
  const auto buffer = NewBuffer(0);
  EXPECT_EQ(buffer->GetLength(), 0u);
  EXPECT_EQ(buffer->GetCapacity(), 0u);
  ASSERT_NE(buffer->GetData(), nullptr);
  EXPECT_TRUE(Aligned(buffer->GetData()));
}

TEST(ByteBuffer, SetSizeWithinTheCapacityKeepsTheBytesAndResetsTheOffset) {
  const auto buffer = NewBuffer(8);
  EXPECT_TRUE(Aligned(buffer->GetData()));
  std::memcpy(buffer->GetData(), "abcdefgh", 8);
  // The offset moves the start of the visible data: 8 bytes less an offset of 3 leaves 5, and the
  // first of them is 'd'.
  ASSERT_EQ(buffer->SetOffset(3), S_OK);
  EXPECT_EQ(buffer->GetLength(), 5u);
  EXPECT_EQ(buffer->GetData()[0], 'd');

  // The new size counts from the start of the block, so "abc", hidden by the offset a moment ago,
  // is visible again. Four bytes fit into the capacity of 8, which therefore stays as it is.
  ASSERT_EQ(buffer->SetSize(4), S_OK);
  EXPECT_EQ(buffer->GetOffset(), 0u);
  EXPECT_EQ(buffer->GetLength(), 4u);
  EXPECT_EQ(buffer->GetCapacity(), 8u);
  EXPECT_EQ(std::memcmp(buffer->GetData(), "abcd", 4), 0);

  // One byte more than the capacity. The old bytes are not carried over, all nine read as 0, and
  // the capacity becomes exactly 9 with no spare room.
  ASSERT_EQ(buffer->SetSize(9), S_OK);
  EXPECT_EQ(buffer->GetLength(), 9u);
  EXPECT_EQ(buffer->GetCapacity(), 9u);
  EXPECT_TRUE(Aligned(buffer->GetData()));
  for (ULONG i = 0; i < 9; ++i) EXPECT_EQ(buffer->GetData()[i], 0) << i;
}

TEST(ByteBuffer, AnOffsetPastTheSizeIsRefused) {
  const auto buffer = NewBuffer(4);
  // An offset equal to the size is the last one allowed and leaves a length of 0. The refused 5
  // must not disturb the 4 already set.
  EXPECT_EQ(buffer->SetOffset(4), S_OK);
  EXPECT_EQ(buffer->GetLength(), 0u);
  EXPECT_EQ(buffer->SetOffset(5), E_INVALIDARG);
  EXPECT_EQ(buffer->GetOffset(), 4u);
  EXPECT_EQ(buffer->GetLength(), 0u);
}

TEST(ByteBuffer, FreeEmptiesAndAllocateStartsAgain) {
  const auto buffer = NewBuffer(4);
  ASSERT_EQ(buffer->SetOffset(2), S_OK);
  buffer->Free();
  EXPECT_EQ(buffer->GetData(), nullptr);
  EXPECT_EQ(buffer->GetLength(), 0u);
  EXPECT_EQ(buffer->GetCapacity(), 0u);
  EXPECT_EQ(buffer->GetOffset(), 0u);
  EXPECT_EQ(buffer->SetOffset(1), E_INVALIDARG);
  ASSERT_EQ(buffer->Allocate(3), S_OK);
  EXPECT_EQ(buffer->GetLength(), 3u);
  EXPECT_TRUE(Aligned(buffer->GetData()));
}

TEST(ByteBuffer, AnswersItsOwnInterfaceOnly) {
  const auto buffer = NewBuffer(1);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(buffer.As(unknown), S_OK);
  void* other = nullptr;
  EXPECT_EQ(buffer->QueryInterface(IID_IYolCatalogInfoCondition, &other), E_NOINTERFACE);
}

TEST(FinderConditionLayout, LittleEndianFields) {
  EXPECT_EQ(EncodeFinderInt(0x01020304), (Bytes{4, 3, 2, 1}));
  EXPECT_EQ(EncodeFinderInt(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(EncodeFinderText(L"ab"), (Bytes{'a', 0, 'b', 0, 0, 0}));
  // A character outside the basic plane is two code units.
  EXPECT_EQ(EncodeFinderText(L"\U0001F600"), (Bytes{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
  // Two integers of four bytes each, with -1 stored as four 0xFF bytes.
  EXPECT_EQ(EncodeFinderAge({20, -1}), (Bytes{20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Five flags and two further values make seven integers, 28 bytes. The flags set here land at
  // offsets 0 and 8, the value after the five flags at offset 20.
  const Bytes label = EncodeFinderLabel({{1, 0, 1, 0, 0}, 1, 0});
  EXPECT_EQ(label, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // One integer and three SYSTEMTIME values of 16 bytes give 4 + 3 * 16 = 52. SYSTEMTIME puts the
  // day of the week before the day, so {2024, 5, 3, 1} is Wednesday, 1 May 2024, and the year 2024
  // is 0x07E8, stored as E8 07.
  FinderRecordDateData date{6, {2024, 5, 3, 1, 0, 0, 0, 0}, {2024, 5, 5, 31, 23, 59, 58, 999}, SYSTEMTIME{}};
  const Bytes dateBytes = EncodeFinderRecordDate(date);
  ASSERT_EQ(dateBytes.size(), 52u);
  EXPECT_EQ(Bytes(dateBytes.begin(), dateBytes.begin() + 20),
            (Bytes{6, 0, 0, 0, 0xE8, 0x07, 5, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(dateBytes.begin() + 20, dateBytes.begin() + 36),
            (Bytes{0xE8, 0x07, 5, 0, 5, 0, 31, 0, 23, 0, 59, 0, 58, 0, 0xE7, 0x03}));
}

TEST(FinderConditionLayout, ReadersRefuseShortDataAndStayWithinIt) {
  // Each of these four is one byte short of the least its reader accepts: 4, 8, 28 and 36 bytes.
  EXPECT_FALSE(DecodeFinderInt(Bytes{1, 0, 0}));
  EXPECT_FALSE(DecodeFinderAge(Bytes(7, 0)));
  EXPECT_FALSE(DecodeFinderLabel(Bytes(27, 0)));
  EXPECT_FALSE(DecodeFinderRecordDate(Bytes(35, 0)));
  // 36 bytes hold the kind and two dates, a complete record without the single date. Anything from
  // there up to 51 bytes is accepted with the single date missing; at 52 it is present, even if
  // all its fields are 0.
  const auto older = DecodeFinderRecordDate(Bytes(36, 0));
  ASSERT_TRUE(older);
  EXPECT_FALSE(older->single);
  EXPECT_FALSE(DecodeFinderRecordDate(Bytes(51, 0))->single);
  EXPECT_TRUE(DecodeFinderRecordDate(Bytes(52, 0))->single);

  // A text needs at least one whole code unit. A lone terminator is a valid empty text, which is
  // not the same as no text.
  EXPECT_FALSE(DecodeFinderText(Bytes{}));
  EXPECT_FALSE(DecodeFinderText(Bytes{'a'}));
  EXPECT_EQ(DecodeFinderText(Bytes{0, 0}), L"");
  // Reading stops at the first terminator, so the 'b' behind it is ignored.
  EXPECT_EQ(DecodeFinderText(Bytes{'a', 0, 0, 0, 'b', 0}), L"a");
  // Without a terminator the text ends with the data; an odd byte is left.
  EXPECT_EQ(DecodeFinderText(Bytes{'a', 0, 'b', 0}), L"ab");
  EXPECT_EQ(DecodeFinderText(Bytes{'a', 0, 'b'}), L"a");
}

TEST(FinderConditionList, TheFirstRecordOfTheKindDecides) {
  ComPtr<IYolCatalogInfoCondition> list;
  ASSERT_EQ(CreateCatalogInfoCondition(list.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_FALSE(FindFinderConditionData(list.Get(), kFinderTitleCondition));
  ASSERT_EQ(list->AddCondition(MakeFinderCondition(kFinderPathCondition, EncodeFinderText(L"path"))), S_OK);
  ASSERT_EQ(list->AddCondition(MakeFinderCondition(kFinderTitleCondition, Bytes{'x'})), S_OK);
  ASSERT_EQ(list->AddCondition(MakeFinderCondition(kFinderTitleCondition, EncodeFinderText(L"second"))), S_OK);
  const auto found = FindFinderConditionData(list.Get(), kFinderTitleCondition);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u);
  EXPECT_FALSE(FindFinderConditionData(list.Get(), kFinderAgeCondition));
  auto dataless = std::make_shared<FinderCondition>();
  dataless->conditionGuid = kFinderAgeCondition;
  ASSERT_EQ(list->AddCondition(dataless), S_OK);
  const auto empty = FindFinderConditionData(list.Get(), kFinderAgeCondition);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(FinderStartupConditions, FinderOptionsBecomeTextRecordsAndTheTextIsNotLogged) {
  const auto log = RecordingLogWriter::Create();
  ComPtr<IYolCatalogInfoCondition> list;
  std::vector<std::wstring> unknown;
  // Each -finder takes a kind and a text, and both the option and the kind match in any case.
  // "-preset Ward" is passed over. "ward x" names no known kind, so "ward" goes to the unknown
  // names and its text makes no record, which leaves three records in command line order.
  ASSERT_EQ(BuildFinderStartupConditions({L"-preset", L"Ward", L"-FINDER", L"Title", L"Knee", L"-finder", L"ward", L"x",
                                          L"-finder", L"patientid", L"P-0042", L"-finder", L"PatientName", L"Jane Roe"},
                                         log.Get(), list.ReleaseAndGetAddressOf(), &unknown),
            S_OK);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetConditionCount(), 3u);
  const GUID kinds[] = {kFinderTitleCondition, kFinderPatientIdCondition, kFinderPatientNameCondition};
  const std::wstring texts[] = {L"Knee", L"P-0042", L"Jane Roe"};
  for (ULONG i = 0; i < 3; ++i) {
    const FinderCondition* record = list->GetCondition(i);
    EXPECT_EQ(record->conditionGuid, kinds[i]);
    const Bytes expected = EncodeFinderText(texts[i]);
    // The length includes the terminator: "Knee" takes 5 code units, 10 bytes.
    ASSERT_EQ(record->conditionData->GetLength(), expected.size());
    EXPECT_EQ(std::memcmp(record->conditionData->GetData(), expected.data(), expected.size()), 0);
  }
  EXPECT_EQ(unknown, std::vector<std::wstring>{L"ward"});
  // Patient data from the command line must stay out of the log; the name of the kind may appear
  // there.
  EXPECT_FALSE(log->Mentions(L"Jane"));
  EXPECT_FALSE(log->Mentions(L"P-0042"));
  EXPECT_TRUE(log->Mentions(L"PatientName"));
}

TEST(FinderStartupConditions, NoFinderOptionMakesNoList) {
  ComPtr<IYolCatalogInfoCondition> list;
  std::vector<std::wstring> unknown;
  // The -finder option at the end has a kind but no text, so it makes no record. That is still
  // S_OK, the list stays null, and "title" is not reported as unknown. No log writer is needed.
  ASSERT_EQ(BuildFinderStartupConditions({L"-preset", L"Ward", L"-finder", L"title"}, nullptr,
                                         list.ReleaseAndGetAddressOf(), &unknown),
            S_OK);
  EXPECT_FALSE(list);
  EXPECT_TRUE(unknown.empty());
}

TEST(FinderStartupConditions, TheFavouritesPresetHoldsOneFavouritesRecord) {
  ComPtr<IYolCatalogInfoCondition> list;
  ASSERT_EQ(CreateCatalogInfoCondition(list.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(AddFavouritesPresetCondition(list.Get()), S_OK);
  ASSERT_EQ(list->GetConditionCount(), 1u);
  // Spelled out and not taken from the constant, because the store keeps conditions by GUID: a
  // changed constant would no longer match rows already saved.
  EXPECT_EQ(list->GetCondition(0)->conditionGuid, platform::MakeGuid("B26AD95C-1B7E-4EFA-94DA-86E45AA75DC8"));
  const auto data = FindFinderConditionData(list.Get(), kFinderFavouritesCondition);
  EXPECT_EQ(Bytes(data->begin(), data->end()), (Bytes{1, 0, 0, 0}));
}

}  // namespace
