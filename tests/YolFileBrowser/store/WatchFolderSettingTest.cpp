// The search-folder setting as the importer plug-ins meet it: defaults,
// null texts, the credentials pair, and QueryInterface.

#include <gtest/gtest.h>

#include <string>

#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/com/ComPtr.h"

namespace {

// Uses the search-folder setting only through its COM interface, on objects made by
// CreateWatchFolderSetting or CopyWatchFolderSetting. The getters hand out bare pointers that the
// tests never free, and a text must come back as an empty string, not as null. The single texts
// share one parameterised test, while the credentials, the GUIDs, the reference count and the copy
// have tests of their own. Two different GUIDs are used so that a copy that mixed up catalogue and
// importer would show.
constexpr GUID kImporter = platform::MakeGuid("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
constexpr GUID kPreset = platform::MakeGuid("11111111-2222-4333-8444-555555555555");

// ReleaseAndGetAddressOf lets the ComPtr take over the reference that the creating function hands
// out, so the caller starts with exactly one.
platform::ComPtr<IYolWatchFolderSetting> NewSetting() {
  platform::ComPtr<IYolWatchFolderSetting> setting;
  EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  return setting;
}

TEST(WatchFolderSettingTest, ANewSettingSearchesSubFoldersAndHoldsEmptyValues) {
  const auto setting = NewSetting();
  EXPECT_EQ(setting->GetSearchSubFolder(), 1);
  for (LPCWSTR text : {setting->GetCatalogName(), setting->GetImporterName(), setting->GetFolderPath(),
                       setting->GetUserEncryptionPassword(), setting->GetAnalysisPluginName()}) {
    // Stops the test before the comparison, so a null text is reported as such.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"");
  }
  EXPECT_EQ(*setting->GetCatalogGuid(), GUID_NULL);
  EXPECT_EQ(*setting->GetImporterGuid(), GUID_NULL);
  EXPECT_EQ(setting->GetCatalogInfoManager(), nullptr);
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  EXPECT_EQ(setting->GetUserNamePassword(&user, &password), S_OK);
  ASSERT_NE(user, nullptr);
  ASSERT_NE(password, nullptr);
  EXPECT_STREQ(user, L"");
  EXPECT_STREQ(password, L"");
}

// Each text setter with its getter.
struct TextField {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Points to a member of the interface, so a call through it is dispatched to the implementation
  // like any virtual call.
  HRESULT (IYolWatchFolderSetting::*set)(LPCWSTR);
  LPCWSTR (IYolWatchFolderSetting::*get)();
};

class WatchFolderTextTest : public testing::TestWithParam<TextField> {};

TEST_P(WatchFolderTextTest, KeepsACopyAndTakesNullAsEmpty) {
  const auto setting = NewSetting();
  // The built-in ->* operator needs a plain pointer. The ComPtr above keeps the object alive
  // meanwhile.
  IYolWatchFolderSetting* raw = setting.Get();
  std::wstring value = L"\\\\server\\share\\Clips \u00E9";
  EXPECT_EQ((raw->*GetParam().set)(value.c_str()), S_OK);
  // Changes the caller's buffer after the call. A setting that had kept the pointer would now read
  // as X\server\share.
  value[0] = L'X';
  EXPECT_STREQ((raw->*GetParam().get)(), L"\\\\server\\share\\Clips \u00E9");
  // Null comes after a real value, so it has to clear the text and not just leave it alone.
  EXPECT_EQ((raw->*GetParam().set)(nullptr), S_OK);
  ASSERT_NE((raw->*GetParam().get)(), nullptr);
  EXPECT_STREQ((raw->*GetParam().get)(), L"");
}

// Each entry runs the test once under its own name. The user name and password are left out
// because their setter takes both at once and their getter returns an HRESULT.
INSTANTIATE_TEST_SUITE_P(
    Texts, WatchFolderTextTest,
    testing::Values(
        TextField{"CatalogName", &IYolWatchFolderSetting::SetCatalogName, &IYolWatchFolderSetting::GetCatalogName},
        TextField{"ImporterName", &IYolWatchFolderSetting::SetImporterName, &IYolWatchFolderSetting::GetImporterName},
        TextField{"FolderPath", &IYolWatchFolderSetting::SetFolderPath, &IYolWatchFolderSetting::GetFolderPath},
        TextField{"UserEncryptionPassword", &IYolWatchFolderSetting::SetUserEncryptionPassword,
                  &IYolWatchFolderSetting::GetUserEncryptionPassword},
        TextField{"AnalysisPluginName", &IYolWatchFolderSetting::SetAnalysisPluginName,
                  &IYolWatchFolderSetting::GetAnalysisPluginName}),
    [](const testing::TestParamInfo<TextField>& tested) { return std::string(tested.param.name); });

TEST(WatchFolderSettingTest, CredentialsAreSetTogetherAndNullIsEmpty) {
  const auto setting = NewSetting();
  EXPECT_EQ(setting->SetUserNamePassword(L"operator", L"s3cret"), S_OK);
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  ASSERT_EQ(setting->GetUserNamePassword(&user, &password), S_OK);
  EXPECT_STREQ(user, L"operator");
  EXPECT_STREQ(password, L"s3cret");
  // The pair is replaced as a whole: null empties the user name and does not mean "keep operator".
  EXPECT_EQ(setting->SetUserNamePassword(nullptr, L"other"), S_OK);
  // The pointers are fetched again, since those from before the second set may no longer be valid.
  ASSERT_EQ(setting->GetUserNamePassword(&user, &password), S_OK);
  EXPECT_STREQ(user, L"");
  EXPECT_STREQ(password, L"other");
  // Both outputs are required; a caller cannot ask for the user name alone.
  EXPECT_EQ(setting->GetUserNamePassword(&user, nullptr), E_POINTER);
}

TEST(WatchFolderSettingTest, GuidsAreCopiedAndANullGuidIsRefused) {
  const auto setting = NewSetting();
  GUID importer = kImporter;
  EXPECT_EQ(setting->SetImporterGuid(&importer), S_OK);
  // Overwrites the caller's GUID to show that the setting holds a copy.
  importer = GUID_NULL;
  EXPECT_EQ(*setting->GetImporterGuid(), kImporter);
  // Unlike a null text, a null GUID is an error and leaves the stored value alone.
  EXPECT_EQ(setting->SetCatalogGuid(nullptr), E_POINTER);
  EXPECT_EQ(*setting->GetCatalogGuid(), GUID_NULL);
}

TEST(WatchFolderSettingTest, AnswersItsInterfaceAndIUnknownOnly) {
  const auto setting = NewSetting();
  void* found = nullptr;
  EXPECT_EQ(setting->QueryInterface(IID_IUnknown, &found), S_OK);
  EXPECT_EQ(found, static_cast<void*>(setting.Get()));
  // Gives back the reference that QueryInterface added. Without it the count checked at the end
  // would be 2.
  static_cast<IUnknown*>(found)->Release();
  // A value other than null, so the check below proves that a refused query clears the output.
  found = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(setting->QueryInterface(IID_IYolCatalogInfoManager, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  // Only the test's reference is left.
  setting->AddRef();
  // AddRef made the count 2 and Release returns what remains. A reference leaked by either query
  // would make this more than 1.
  EXPECT_EQ(setting->Release(), 1u);
}

TEST(WatchFolderSettingTest, ACopyHoldsEveryValueAndIsAnotherObject) {
  const auto source = NewSetting();
  // A made-up address with no object behind it. The test holds only while setting, copying and
  // reading the manager just pass the pointer on: an AddRef on it would crash.
  auto* owner = reinterpret_cast<IYolCatalogInfoManager*>(0x1000);
  ASSERT_EQ(source->SetCatalogName(L"Ward 3"), S_OK);
  ASSERT_EQ(source->SetCatalogGuid(&kPreset), S_OK);
  ASSERT_EQ(source->SetCatalogInfoManager(owner), S_OK);
  ASSERT_EQ(source->SetImporterName(L"GenericImporter"), S_OK);
  ASSERT_EQ(source->SetImporterGuid(&kImporter), S_OK);
  ASSERT_EQ(source->SetFolderPath(L"/media/clips"), S_OK);
  ASSERT_EQ(source->SetUserNamePassword(L"user", L"pass"), S_OK);
  // The default is 1, so only a 0 can show that the copy took the value over.
  source->SetSearchSubFolder(0);
  ASSERT_EQ(source->SetUserEncryptionPassword(L"content key"), S_OK);
  ASSERT_EQ(source->SetAnalysisPluginName(L"Analyser"), S_OK);

  platform::ComPtr<IYolWatchFolderSetting> copy;
  ASSERT_EQ(CopyWatchFolderSetting(source.Get(), copy.ReleaseAndGetAddressOf()), S_OK);
  // Without this, a "copy" that returned the source itself would pass every check below.
  ASSERT_NE(copy.Get(), source.Get());
  EXPECT_STREQ(copy->GetCatalogName(), L"Ward 3");
  EXPECT_EQ(*copy->GetCatalogGuid(), kPreset);
  EXPECT_EQ(copy->GetCatalogInfoManager(), owner);
  EXPECT_STREQ(copy->GetImporterName(), L"GenericImporter");
  EXPECT_EQ(*copy->GetImporterGuid(), kImporter);
  EXPECT_STREQ(copy->GetFolderPath(), L"/media/clips");
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  ASSERT_EQ(copy->GetUserNamePassword(&user, &password), S_OK);
  EXPECT_STREQ(user, L"user");
  EXPECT_STREQ(password, L"pass");
  EXPECT_EQ(copy->GetSearchSubFolder(), 0);
  EXPECT_STREQ(copy->GetUserEncryptionPassword(), L"content key");
  EXPECT_STREQ(copy->GetAnalysisPluginName(), L"Analyser");
}

}  // namespace
