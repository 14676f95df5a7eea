// The preset record: a fresh preset, its smart copy, its store, its
// search-folder setting and its condition list, and the byte buffers the
// conditions carry.

#include <gtest/gtest.h>

#include "StubCatalogStore.h"

#include <cstring>
#include <ctime>
#include <memory>

#include "YolFileBrowser/store/CByteBuffer.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/com/ComObject.h"
#include "support/PreciseNow.h"

namespace {

using Condition = IYolCatalogInfoCondition::FINDER_CONDITION_INFO;

// Serves as the conditionGuid of the conditions added below; the tests only store it and compare
// it.
constexpr GUID kSpecialLabelItem = platform::MakeGuid("B26AD95C-1B7E-4EFA-94DA-86E45AA75DC8");

// A store that only counts its references.

class CatalogInfoTest : public testing::Test {
 protected:
  // A failed creation is recorded with EXPECT, since ASSERT cannot be used in a function that
  // returns a value. The date is optional, and null leaves the preset without one.
  platform::ComPtr<IYolCatalogInfo> NewPreset(LPCWSTR name, INT kind, const SYSTEMTIME* date = nullptr) {
    platform::ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kind, date, store_.Get()), S_OK);
    return preset;
  }

  // Only the folder is set here. Name, GUID and store reach the setting when it is attached to a
  // preset.
  static platform::ComPtr<IYolWatchFolderSetting> NewSetting(LPCWSTR folder) {
    platform::ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(folder), S_OK);
    return setting;
  }

  // Asks the preset anew on every call, which lets a test compare the pointers of two queries.
  static platform::ComPtr<IYolCatalogInfoCondition> ConditionsOf(IYolCatalogInfo* preset) {
    platform::ComPtr<IYolCatalogInfoCondition> conditions;
    EXPECT_EQ(preset->QueryInterface(IID_IYolCatalogInfoCondition, conditions.ReleaseAndGetVoidAddress()), S_OK);
    return conditions;
  }

  // Presets take no reference on the store, so it has to outlive them. As a fixture member it is
  // released only after the locals of the test body are gone.
  platform::ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
};

TEST_F(CatalogInfoTest, AFreshPresetIsEnabledUnparsedWithANewGuidAndNothingAttached) {
  const auto preset = NewPreset(L"Ward 3", kCatalogTypeUser);
  const auto other = NewPreset(L"Ward 4", kCatalogTypeUser);
  EXPECT_EQ(preset->GetEnabled(), 1);
  EXPECT_EQ(preset->GetParseDone(), 0);
  EXPECT_EQ(preset->GetCatalogType(), kCatalogTypeUser);
  EXPECT_STREQ(preset->GetCatalogName(), L"Ward 3");
  EXPECT_NE(*preset->GetCatalogGuid(), GUID_NULL);
  EXPECT_NE(*preset->GetCatalogGuid(), *other->GetCatalogGuid());
  // A random GUID of version 4 in the RFC variant.
  EXPECT_EQ(preset->GetCatalogGuid()->Data3 >> 12, 4);
  // The variant is held in the top two bits, binary 10, so the byte lies between 0x80 and 0xBF;
  // 0xA3 shifted right by 6 gives 2, for example.
  EXPECT_EQ(preset->GetCatalogGuid()->Data4[0] >> 6, 2);

  platform::ComPtr<IYolWatchFolderSetting> setting;
  // A missing setting is reported as E_FAIL, not as success with a null pointer. The missing
  // creation date below is handled the same way.
  EXPECT_EQ(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(ConditionsOf(preset.Get())->GetConditionCount(), 0u);

  platform::ComPtr<IYolCatalogInfo2> second;
  ASSERT_EQ(preset.As(second), S_OK);
  SYSTEMTIME date{};
  EXPECT_EQ(second->GetCreateDate(&date), E_FAIL);
  EXPECT_EQ(second->GetReservedValue(), 0);
  platform::ComPtr<IYolCatalogInfo3> third;
  ASSERT_EQ(preset.As(third), S_OK);
  EXPECT_EQ(third->GetExtraValue(), -1);
}

TEST_F(CatalogInfoTest, TheCreationDateIsACopy) {
  SYSTEMTIME given{2024, 5, 3, 1, 9, 30, 5, 120};
  const auto preset = NewPreset(L"Library", kCatalogTypeLibrary, &given);
  // Changed after the preset was made: had the preset kept the caller's pointer, the year would
  // now read 1999.
  given.wYear = 1999;
  platform::ComPtr<IYolCatalogInfo2> second;
  ASSERT_EQ(preset.As(second), S_OK);
  SYSTEMTIME date{};
  ASSERT_EQ(second->GetCreateDate(&date), S_OK);
  EXPECT_EQ(date, (SYSTEMTIME{2024, 5, 3, 1, 9, 30, 5, 120}));
}

TEST_F(CatalogInfoTest, TheStoreIsHandedOutWithAReferenceAndNotHeldByThePreset) {
  const ULONG before = store_->References();
  const auto preset = NewPreset(L"Ward 3", kCatalogTypeUser);
  // An unchanged count shows that the preset keeps a plain pointer to its store. Only the getter
  // adds a reference, which the caller then owns, hence before + 1 further down.
  EXPECT_EQ(store_->References(), before);
  platform::ComPtr<IYolCatalogInfoManager> owner;
  ASSERT_EQ(preset->GetCatalogInfoManager(owner.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(owner.Get(), static_cast<IYolCatalogInfoManager*>(store_.Get()));
  EXPECT_EQ(store_->References(), before + 1);

  platform::ComPtr<IYolCatalogInfo> unowned;
  ASSERT_EQ(CreateCatalogInfo(unowned.ReleaseAndGetAddressOf(), L"Loose", kCatalogTypeUser, nullptr, nullptr), S_OK);
  // owner still holds the store from above; ReleaseAndGetAddressOf lets go of it before the call.
  // A preset made without a store answers E_FAIL.
  EXPECT_EQ(unowned->GetCatalogInfoManager(owner.ReleaseAndGetAddressOf()), E_FAIL);
}

// Attaching writes the preset's name, GUID and store into the caller's own setting object, and the
// preset then hands out that same object, not a copy.
TEST_F(CatalogInfoTest, AnAttachedSettingIsStampedWithThePreset) {
  const auto preset = NewPreset(L"Ward 3", kCatalogTypeUser);
  const auto setting = NewSetting(L"/media/ward3");
  ASSERT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
  EXPECT_STREQ(setting->GetCatalogName(), L"Ward 3");
  EXPECT_EQ(*setting->GetCatalogGuid(), *preset->GetCatalogGuid());
  EXPECT_EQ(setting->GetCatalogInfoManager(), static_cast<IYolCatalogInfoManager*>(store_.Get()));
  platform::ComPtr<IYolWatchFolderSetting> held;
  ASSERT_EQ(preset->GetWatchFolderSetting(held.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(held.Get(), setting.Get());
  // Null is refused, so this call cannot be used to detach a setting.
  EXPECT_EQ(preset->SetWatchFolderSetting(nullptr), E_POINTER);
}

// Kinds of base presets and the kind of their smart copies.
struct SmartKind {
  INT base;
  INT smart;
};

// Joins the preset helpers of the fixture with the parameter, so the test below runs once for each
// pair of kinds.
class SmartCatalogKindTest : public CatalogInfoTest, public testing::WithParamInterface<SmartKind> {};

// The copy's kind is the base type with the top bit set. A favourites preset yields 0x80000001,
// the same as a library preset, and a base that is already smart keeps its 0x80000002.
TEST_P(SmartCatalogKindTest, TheCopyIsSmartOfTheSameTypeAndNeverFavourite) {
  const auto base = NewPreset(L"Base", GetParam().base);
  platform::ComPtr<IYolCatalogInfo> smart;
  ASSERT_EQ(base->CreateSmartCatalogInfo(L"Smart", smart.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(static_cast<DWORD>(smart->GetCatalogType()), static_cast<DWORD>(GetParam().smart));
  // The top bit is the sign of an INT, so a smart kind is negative.
  EXPECT_LT(smart->GetCatalogType(), 0);
  // The copy shares the GUID of its base, so a GUID alone does not tell the two apart.
  EXPECT_EQ(*smart->GetCatalogGuid(), *base->GetCatalogGuid());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmartCatalogKindTest,
                         testing::Values(SmartKind{kCatalogTypeLibrary, static_cast<INT>(0x80000001u)},
                                         SmartKind{kCatalogTypeUser, static_cast<INT>(0x80000002u)},
                                         SmartKind{kCatalogTypeRemovable, static_cast<INT>(0x80000003u)},
                                         SmartKind{kCatalogKindFavorites, static_cast<INT>(0x80000001u)},
                                         SmartKind{static_cast<INT>(0x80000002u), static_cast<INT>(0x80000002u)}));

TEST_F(CatalogInfoTest, ASmartPresetTakesStateAndADatedOwnCopyOfTheSetting) {
  const auto base = NewPreset(L"Ward 3", kCatalogTypeUser);
  // Both flags are set to the opposite of what a fresh preset has, so a copy that merely kept the
  // defaults would be noticed.
  base->SetEnabled(0);
  base->SetParseDone(1);
  const auto setting = NewSetting(L"/media/ward3");
  ASSERT_EQ(base->SetWatchFolderSetting(setting.Get()), S_OK);
  // Given to the base only to show that conditions are not copied: the smart preset must report
  // none.
  ASSERT_EQ(ConditionsOf(base.Get())->AddCondition(std::make_shared<Condition>(Condition{kSpecialLabelItem, nullptr})),
            S_OK);

  // The copy is stamped somewhere between these two readings, so the date can be checked as a
  // range without knowing the exact second.
  const std::time_t before = PreciseNow();
  platform::ComPtr<IYolCatalogInfo> smart;
  ASSERT_EQ(base->CreateSmartCatalogInfo(L"Ward 3 favourites", smart.ReleaseAndGetAddressOf()), S_OK);
  const std::time_t after = PreciseNow();

  EXPECT_STREQ(smart->GetCatalogName(), L"Ward 3 favourites");
  EXPECT_EQ(smart->GetEnabled(), 0);
  EXPECT_EQ(smart->GetParseDone(), 1);
  EXPECT_EQ(ConditionsOf(smart.Get())->GetConditionCount(), 0u);
  platform::ComPtr<IYolCatalogInfoManager> owner;
  ASSERT_EQ(smart->GetCatalogInfoManager(owner.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(owner.Get(), static_cast<IYolCatalogInfoManager*>(store_.Get()));

  // Dated now, in local time.
  platform::ComPtr<IYolCatalogInfo2> second;
  ASSERT_EQ(smart.As(second), S_OK);
  SYSTEMTIME date{};
  ASSERT_EQ(second->GetCreateDate(&date), S_OK);
  std::tm local{};
  // The two structures count differently: tm_year starts at 1900 and tm_mon at 0, so May 2024
  // becomes 124 and 4. Milliseconds are dropped, as time_t is compared in whole seconds.
  local.tm_year = date.wYear - 1900;
  local.tm_mon = date.wMonth - 1;
  local.tm_mday = date.wDay;
  local.tm_hour = date.wHour;
  local.tm_min = date.wMinute;
  local.tm_sec = date.wSecond;
  // A negative value lets mktime work out whether daylight saving time applied, which SYSTEMTIME
  // does not record.
  local.tm_isdst = -1;
  const std::time_t stamped = std::mktime(&local);
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);

  // The base preset's setting still names the base preset; the smart one has
  // its own with the same folder.
  EXPECT_STREQ(setting->GetCatalogName(), L"Ward 3");
  platform::ComPtr<IYolWatchFolderSetting> own;
  ASSERT_EQ(smart->GetWatchFolderSetting(own.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(own.Get(), setting.Get());
  EXPECT_STREQ(own->GetCatalogName(), L"Ward 3 favourites");
  EXPECT_STREQ(own->GetFolderPath(), L"/media/ward3");
  EXPECT_EQ(*own->GetCatalogGuid(), *base->GetCatalogGuid());
}

// Copying must not invent an empty setting where the base has none.
TEST_F(CatalogInfoTest, ASmartCopyOfAPresetWithoutSettingHasNone) {
  const auto base = NewPreset(L"Library", kCatalogTypeLibrary);
  platform::ComPtr<IYolCatalogInfo> smart;
  ASSERT_EQ(base->CreateSmartCatalogInfo(L"Smart", smart.ReleaseAndGetAddressOf()), S_OK);
  platform::ComPtr<IYolWatchFolderSetting> setting;
  EXPECT_EQ(smart->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), E_FAIL);
}

TEST_F(CatalogInfoTest, ConditionsAddedThroughTheQueryAreThePresetsOwn) {
  const auto preset = NewPreset(L"Favorites", kCatalogKindFavorites);
  const auto conditions = ConditionsOf(preset.Get());
  // The list is another object than the preset.
  EXPECT_NE(static_cast<void*>(conditions.Get()), static_cast<void*>(preset.Get()));
  platform::ComPtr<IByteBuffer> value;
  ASSERT_EQ(CreateByteBuffer(value.ReleaseAndGetAddressOf(), sizeof(INT)), S_OK);
  const INT onlyFavourites = 1;
  // The buffer holds raw bytes, so the number is copied in and, further down, copied out again
  // with memcpy instead of being read through a cast pointer.
  std::memcpy(value->GetData(), &onlyFavourites, sizeof onlyFavourites);
  ASSERT_EQ(conditions->AddCondition(std::make_shared<Condition>(Condition{kSpecialLabelItem, value})), S_OK);

  const auto again = ConditionsOf(preset.Get());
  EXPECT_EQ(again.Get(), conditions.Get());
  ASSERT_EQ(again->GetConditionCount(), 1u);
  const Condition* stored = again->GetCondition(0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->conditionGuid, kSpecialLabelItem);
  ASSERT_EQ(stored->conditionData->GetLength(), sizeof(INT));
  INT read = 0;
  std::memcpy(&read, stored->conditionData->GetData(), sizeof read);
  EXPECT_EQ(read, 1);
  // With one condition stored, index 1 is past the end and gives null rather than an error code.
  EXPECT_EQ(again->GetCondition(1), nullptr);
  EXPECT_EQ(again->AddCondition(nullptr), E_POINTER);

  EXPECT_EQ(again->ClearCondition(), S_OK);
  // The list was cleared through the other pointer; seeing it empty here confirms that both refer
  // to one list.
  EXPECT_EQ(conditions->GetConditionCount(), 0u);
  EXPECT_EQ(conditions->GetCondition(0), nullptr);
}

TEST_F(CatalogInfoTest, ThePresetAnswersItsThreeFacesAndTheConditionListOnlyItsOwn) {
  const auto preset = NewPreset(L"Ward 3", kCatalogTypeUser);
  platform::ComPtr<IUnknown> unknown;
  ASSERT_EQ(preset.As(unknown), S_OK);
  // COM identifies an object by its IUnknown pointer; here that pointer has the same address as
  // the preset interface.
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(preset.Get()));
  // Starts as a non-null value so that the null seen afterwards proves the failed query wrote to
  // it.
  void* found = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(preset->QueryInterface(IID_IYolWatchFolderSetting, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);

  const auto conditions = ConditionsOf(preset.Get());
  found = reinterpret_cast<void*>(0x1);
  // The way leads in one direction only: the preset hands out its condition list, but the list
  // does not lead back to the preset.
  EXPECT_EQ(conditions->QueryInterface(IID_IYolCatalogInfo, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
}

TEST_F(CatalogInfoTest, NullNamesAndGuidsAreRefused) {
  platform::ComPtr<IYolCatalogInfo> preset;
  EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), nullptr, kCatalogTypeUser, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(preset.Get(), nullptr);
  preset = NewPreset(L"Ward 3", kCatalogTypeUser);
  EXPECT_EQ(preset->SetCatalogName(nullptr), E_POINTER);
  EXPECT_STREQ(preset->GetCatalogName(), L"Ward 3");
  // Copied by value because GetCatalogGuid returns a pointer; comparing through that pointer later
  // could compare the GUID with itself.
  const GUID kept = *preset->GetCatalogGuid();
  EXPECT_EQ(preset->SetCatalogGuid(nullptr), E_POINTER);
  EXPECT_EQ(*preset->GetCatalogGuid(), kept);
  platform::ComPtr<IYolCatalogInfo> smart;
  EXPECT_EQ(preset->CreateSmartCatalogInfo(nullptr, smart.ReleaseAndGetAddressOf()), E_POINTER);
}

TEST(ByteBufferTest, ABufferHasItsSizeInZeroBytes) {
  // Size 0 is valid: creation succeeds with length 0, and the loop over the bytes does not run, so
  // GetData is not called for it.
  for (const ULONG size : {0u, 1u, 4096u}) {
    platform::ComPtr<IByteBuffer> buffer;
    ASSERT_EQ(CreateByteBuffer(buffer.ReleaseAndGetAddressOf(), size), S_OK);
    EXPECT_EQ(buffer->GetLength(), size);
    for (ULONG i = 0; i < size; ++i) ASSERT_EQ(buffer->GetData()[i], 0) << i;
  }
}

}  // namespace
