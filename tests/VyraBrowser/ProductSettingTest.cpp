/*
 * Checks the object made by CreateVyxProductSetting through its three COM faces: names and
 * folders, feature switches, the pairs of old and new paths for a previous version's data, and
 * reference counting. The fixture points the data folder and the registry at a temporary folder,
 * and this must happen before a test creates the object. Tests take the browser face from Create
 * and reach the other faces from it. A previous version exists only in the tests built on
 * PreviousVersionPairTest, which first writes its folder to the registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "VyraBrowser/CVyxProductSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/FakeLogSink.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

class ProductSettingTest : public testing::Test {
 protected:
  void SetUp() override {
    // This names the Zarvo level itself, so the object adds just "Vyra Browser" to it, as
    // DataFolder expects.
    environment_.Set("VYRA_DATA_FOLDER", folder_.File("Zarvo").string());
    environment_.Set("VYRA_REGISTRY_FOLDER", folder_.File("Registry").string());
  }

  ComPtr<IYolProductBrowserSetting> Create() {
    ComPtr<IYolProductBrowserSetting> setting;
    EXPECT_EQ(CreateVyxProductSetting(setting.ReleaseAndGetAddressOf(), writer_.Get()), S_OK);
    return setting;
  }
  // The face returned holds a reference of its own, so the object lives on when the pointer it was
  // asked from goes away. Calls such as FaceOf<Face>(Create()), where that pointer is a temporary,
  // depend on this.
  template <typename Face>
  static ComPtr<Face> FaceOf(const ComPtr<IYolProductBrowserSetting>& setting) {
    ComPtr<Face> face;
    EXPECT_EQ(setting.As(face), S_OK);
    return face;
  }
  // Puts the expected path together by hand and not with the product's own lookup, so an error in
  // that lookup shows up here as well.
  std::wstring DataFolder() const { return platform::Utf8ToWide(folder_.File("Zarvo").string()) + L"/Vyra Browser"; }

  // Members are destroyed in reverse order, so the writer and the environment go before the folder
  // that the variables point into.
  TemporaryFolder folder_;
  ScopedEnvironment environment_;
  ComPtr<FakeLogWriter> writer_ = FakeLogWriter::Create();
};

TEST_F(ProductSettingTest, BrowserFaceNamesTheProduct) {
  const ComPtr<IYolProductBrowserSetting> browser = Create();
  EXPECT_STREQ(browser->GetProductName(), L"Vyra Browser");
  EXPECT_STREQ(browser->GetManualFileName(), L"Vyra Browser.pdf");
  EXPECT_STREQ(browser->GetExeFileName(), L"VyraBrowserTests");
  // Comparing with a std::wstring compares the text. Two plain pointers would be compared by
  // address, which is why the literals are checked with EXPECT_STREQ.
  EXPECT_EQ(browser->GetDataFolder(), DataFolder());
  EXPECT_EQ(browser->GetTempFolder(), DataFolder() + L"/Temp");
  EXPECT_STREQ(browser->GetSettingsFileName(), L"BrowserSettings.xml");
  EXPECT_EQ(browser->GetBrowserThumbnailFolder(), DataFolder() + L"/Thumbnails/BrowserThumbnail");
  EXPECT_STREQ(browser->GetIdentityString(), L"Zarvo.Vyra Browser Browser");
  EXPECT_STREQ(browser->GetEditorExeName(), L"HdxEditVyx.exe");
  EXPECT_STREQ(browser->GetStandalonePlayerExeName(), L"");

  // Zeroed first, so the values checked below can only come from the call.
  PRODUCT_DISPLAY_INFO info{};
  EXPECT_EQ(browser->GetDisplayInfo(&info), S_OK);
  EXPECT_STREQ(info.ProductName, L"Vyra Browser");
  EXPECT_STREQ(info.SplashBitmapFileName, L"Splash.bmp");
  EXPECT_STREQ(info.SplashBitmapFileName200, L"Splash_200.bmp");
  EXPECT_EQ(info.TextLayout, 1);
}

TEST_F(ProductSettingTest, PlayerFaceSharesTheBrowserValuesAndAddsItsOwn) {
  const ComPtr<IYolProductBrowserSetting> browser = Create();
  const ComPtr<IJovProductPlayerSetting> player = FaceOf<IJovProductPlayerSetting>(browser);
  EXPECT_STREQ(player->GetProductName(), browser->GetProductName());
  EXPECT_STREQ(player->GetManualFileName(), browser->GetManualFileName());
  EXPECT_STREQ(player->GetExeFileName(), browser->GetExeFileName());
  EXPECT_STREQ(player->GetDataFolder(), browser->GetDataFolder());
  EXPECT_STREQ(player->GetTempFolder(), browser->GetTempFolder());
  // The player's folder is the parent of the one the browser face returns, which adds
  // BrowserThumbnail.
  EXPECT_EQ(player->GetThumbnailFolder(), DataFolder() + L"/Thumbnails");
  EXPECT_EQ(player->GetStillImageFolder(), DataFolder() + L"/StillImage");
  EXPECT_STREQ(player->GetPlayerSettingsFileName(), L"PlayerSettings.xml");
  EXPECT_STREQ(player->GetPlayerIdentityString(), L"Zarvo.Vyra Browser Player");
  EXPECT_EQ(player->GetPlayerExtraValue(), 0);

  PRODUCT_DISPLAY_INFO info{};
  EXPECT_EQ(player->GetDisplayInfo(&info), S_OK);
  EXPECT_STREQ(info.SplashBitmapFileName200, L"Splash_200.bmp");
}

TEST_F(ProductSettingTest, FeatureSwitchesFollowTheProductTables) {
  const ComPtr<IYolProductBrowserSetting> browser = Create();
  const ComPtr<IJovProductPlayerSetting> player = FaceOf<IJovProductPlayerSetting>(browser);

  // The range begins below 0 and runs well past 19 to show that unknown ids answer FALSE. Of the
  // 20 ids from 0 to 19 six are off, which leaves 14 on.
  for (int id = -2; id <= 60; ++id) {
    const bool browserOn = id >= 0 && id <= 19 && id != 5 && id != 10 && id != 12 && id != 13 && id != 14 && id != 18;
    EXPECT_EQ(browser->IsFeatureEnabled(id), browserOn ? TRUE : FALSE) << "browser feature " << id;
  }
  struct Case {
    int id;
    BOOL on;
  };
  // 1, 21, 45, 46, 47 and 56 answer with browser features 0, 11, 15, 4, 16 and 18.
  const Case playerCases[] = {{-1, FALSE}, {0, TRUE},  {1, TRUE},   {2, TRUE},   {3, FALSE},  {19, TRUE},
                              {20, TRUE},  {21, TRUE}, {22, FALSE}, {39, TRUE},  {40, FALSE}, {45, TRUE},
                              {46, TRUE},  {47, TRUE}, {48, FALSE}, {56, FALSE}, {57, FALSE}};
  // Player feature 21 is on because browser feature 11 is, and 56 is off because browser feature
  // 18 is. A change to the browser's table can therefore change results here.
  for (const Case& c : playerCases) EXPECT_EQ(player->IsPlayerFeatureEnabled(c.id), c.on) << "player feature " << c.id;

  // The ids -1 and 8 lie just outside the enabled ones, while 2, 4 and 5 are gaps between them.
  const Case subCases[] = {{-1, FALSE}, {0, TRUE},  {1, TRUE}, {2, FALSE}, {3, TRUE},
                           {4, FALSE},  {5, FALSE}, {6, TRUE}, {7, TRUE},  {8, FALSE}};
  for (const Case& c : subCases)
    EXPECT_EQ(player->IsPlayerSubFeatureEnabled(c.id), c.on) << "player sub-feature " << c.id;
}

TEST_F(ProductSettingTest, FreshMachineHasNoPreviousVersionAndPairsStartFromBareNames) {
  const auto previous = FaceOf<IYolProductPreviousVersionBrowserSetting>(Create());
  EXPECT_EQ(previous->HasPreviousVersion(), FALSE);
  EXPECT_STREQ(previous->GetPreviousVersionFolder(), L"");
  // The counts bound the indexes: folders run from 0 to 2 and files from 0 to 5, and the table of
  // pairs further down shows 3 and 6 being refused.
  EXPECT_EQ(previous->GetFolderCount(), 3);
  EXPECT_EQ(previous->GetFileCount(), 6);

  wchar_t oldPath[1024];
  wchar_t newPath[1024];
  // Without a previous version the old path is the bare name, a relative path, and the call still
  // succeeds. Success therefore does not tell a caller that old data exists; HasPreviousVersion
  // does.
  ASSERT_EQ(previous->GetFolderPair(0, oldPath, 1024, newPath, 1024), S_OK);
  EXPECT_STREQ(oldPath, L"Catalog");
  EXPECT_EQ(newPath, DataFolder() + L"/Catalog");
}

// One index into the folder or file table and what it must give. Where result is a failure the
// names stay empty and are not compared.
struct PairCase {
  bool files;  // GetFilePair, else GetFolderPair
  int index;
  HRESULT result;
  std::wstring oldName;  // under the previous-version folder
  std::wstring newName;  // under the data folder
};

// Adds a registered previous version to the base fixture. A plain TEST_F uses this class too and
// has no parameter, so SetUp must not call GetParam.
class PreviousVersionPairTest : public ProductSettingTest, public testing::WithParamInterface<PairCase> {
 protected:
  void SetUp() override {
    // Comes first because it redirects the registry; without it the key created next would not go
    // to the temporary folder.
    ProductSettingTest::SetUp();
    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, kProductRegistryKey, key), S_OK);
    ASSERT_EQ(key.SetString(kPreviousVersionFolderValue, L"/old/Fern Hill"), S_OK);
  }

  // Both methods take the same arguments, so one helper lets a test run through the folder and the
  // file table with the same checks.
  static HRESULT GetPair(IYolProductPreviousVersionBrowserSetting* previous, bool files, int index, wchar_t* oldPath,
                         DWORD oldSize, wchar_t* newPath, DWORD newSize) {
    return files ? previous->GetFilePair(index, oldPath, oldSize, newPath, newSize)
                 : previous->GetFolderPair(index, oldPath, oldSize, newPath, newSize);
  }
};

TEST_P(PreviousVersionPairTest, ComposesBothPathsOrLeavesTheBuffersUntouched) {
  const PairCase& c = GetParam();
  const auto previous = FaceOf<IYolProductPreviousVersionBrowserSetting>(Create());
  EXPECT_EQ(previous->HasPreviousVersion(), TRUE);

  // Both buffers carry a marker, so a refused index that had already written one of the paths
  // would be noticed.
  wchar_t oldPath[1024] = L"untouched";
  wchar_t newPath[1024] = L"untouched";
  EXPECT_EQ(GetPair(previous.Get(), c.files, c.index, oldPath, 1024, newPath, 1024), c.result);
  if (c.result == S_OK) {
    EXPECT_EQ(std::wstring(oldPath), L"/old/Fern Hill/" + c.oldName);
    EXPECT_EQ(std::wstring(newPath), DataFolder() + L"/" + c.newName);
  } else {
    EXPECT_STREQ(oldPath, L"untouched");
    EXPECT_STREQ(newPath, L"untouched");
  }
}

// Indexes 3 and 6 are the first past the end of their tables, and 0x7FFFFFFF is the largest int.
// File 0 is the pair that changes its name: /old/Fern Hill/Fernhill.xml goes with
// BrowserSettings.xml in the data folder. The other pairs listed keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Tables, PreviousVersionPairTest,
    testing::Values(PairCase{false, 0, S_OK, L"Catalog", L"Catalog"},
                    PairCase{false, 1, S_OK, L"ClipCache", L"ClipCache"}, PairCase{false, 2, S_OK, L"Still", L"Still"},
                    PairCase{false, 3, E_INVALIDARG, L"", L""}, PairCase{false, -1, E_INVALIDARG, L"", L""},
                    PairCase{true, 0, S_OK, L"Fernhill.xml", L"BrowserSettings.xml"},
                    PairCase{true, 1, S_OK, L"Label.sqlite3", L"Label.sqlite3"},
                    PairCase{true, 4, S_OK, L"CalendarReportColumn.xml", L"CalendarReportColumn.xml"},
                    PairCase{true, 5, S_OK, L"HdxEdit.xml", L"HdxEdit.xml"}, PairCase{true, 6, E_INVALIDARG, L"", L""},
                    PairCase{true, -1, E_INVALIDARG, L"", L""}, PairCase{true, 0x7FFFFFFF, E_INVALIDARG, L"", L""}));

// The browser passes 1024 characters; a deeper data folder must not run past
// a buffer, and a refused pair writes neither buffer.
TEST_F(PreviousVersionPairTest, ABufferOneTooSmallIsRefusedWithNothingWritten) {
  const auto previous = FaceOf<IYolProductPreviousVersionBrowserSetting>(Create());
  const PairCase pairs[] = {{false, 0, S_OK, L"Catalog", L"Catalog"},
                            {true, 0, S_OK, L"Fernhill.xml", L"BrowserSettings.xml"},
                            {true, 5, S_OK, L"HdxEdit.xml", L"HdxEdit.xml"}};
  for (const PairCase& c : pairs) {
    const std::wstring oldText = L"/old/Fern Hill/" + c.oldName;
    const std::wstring newText = DataFolder() + L"/" + c.newName;
    // Sizes count characters including the terminating null. "/old/Fern Hill/Catalog" has 22
    // characters, so a size of 23 fits and 22 must be refused.
    const auto oldFits = static_cast<DWORD>(oldText.size() + 1);
    const auto newFits = static_cast<DWORD>(newText.size() + 1);

    struct Sizes {
      DWORD oldSize, newSize;
      HRESULT result;
    };
    // In the third case the old path would fit on its own, yet its buffer must stay unchanged.
    // Both sizes therefore have to be checked before either path is copied.
    const Sizes cases[] = {{oldFits, newFits, S_OK},
                           {oldFits - 1, newFits, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)},
                           {oldFits, newFits - 1, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)},
                           {0, 0, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)}};
    for (const Sizes& s : cases) {
      // Guard characters behind the stated size show a write past it.
      std::wstring oldBuffer(1024, L'#');
      std::wstring newBuffer(1024, L'#');
      EXPECT_EQ(GetPair(previous.Get(), c.files, c.index, oldBuffer.data(), s.oldSize, newBuffer.data(), s.newSize),
                s.result)
          << c.oldName << " with sizes " << s.oldSize << ", " << s.newSize;
      if (s.result == S_OK) {
        // The part compared includes the terminating null, so a path written without one fails.
        EXPECT_EQ(oldBuffer.substr(0, oldFits), oldText + L'\0');
        EXPECT_EQ(newBuffer.substr(0, newFits), newText + L'\0');
        EXPECT_EQ(oldBuffer.find_first_not_of(L'#', oldFits), std::wstring::npos);
        EXPECT_EQ(newBuffer.find_first_not_of(L'#', newFits), std::wstring::npos);
      } else {
        EXPECT_EQ(oldBuffer, std::wstring(1024, L'#')) << c.oldName;
        EXPECT_EQ(newBuffer, std::wstring(1024, L'#')) << c.oldName;
      }
    }
  }
}

TEST_F(ProductSettingTest, MissingBuffersAreRefused) {
  const auto previous = FaceOf<IYolProductPreviousVersionBrowserSetting>(Create());
  wchar_t path[1024];
  // One buffer is missing at a time, the old one for a folder and the new one for a file, so
  // neither check can hide behind the other.
  EXPECT_EQ(previous->GetFolderPair(0, nullptr, 1024, path, 1024), E_POINTER);
  EXPECT_EQ(previous->GetFilePair(0, path, 1024, nullptr, 1024), E_POINTER);
}

TEST_F(ProductSettingTest, ThreeFacesAreOneObjectWithOneCount) {
  // Raw pointers, so that references are released by hand and the counts can be read. Creation
  // gives one reference and the four successful queries add one each, which makes five; the
  // refused query must add none.
  IYolProductBrowserSetting* browser = nullptr;
  ASSERT_EQ(CreateVyxProductSetting(&browser, writer_.Get()), S_OK);

  IJovProductPlayerSetting* player = nullptr;
  ASSERT_EQ(browser->QueryInterface(platform::IidOf<IJovProductPlayerSetting>(), reinterpret_cast<void**>(&player)),
            S_OK);
  IYolProductPreviousVersionBrowserSetting* previous = nullptr;
  ASSERT_EQ(player->QueryInterface(platform::IidOf<IYolProductPreviousVersionBrowserSetting>(),
                                   reinterpret_cast<void**>(&previous)),
            S_OK);
  IYolProductBrowserSetting* browserAgain = nullptr;
  ASSERT_EQ(
      previous->QueryInterface(platform::IidOf<IYolProductBrowserSetting>(), reinterpret_cast<void**>(&browserAgain)),
      S_OK);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(player->QueryInterface(platform::IidOf<IUnknown>(), reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(browserAgain, browser);
  // COM requires the same IUnknown pointer whichever face is asked. Here it is requested from the
  // player face and compared by plain address with the browser face.
  EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(browser)) << "IUnknown is the browser face";

  void* other = nullptr;
  EXPECT_EQ(browser->QueryInterface(platform::IidOf<IJovLogWriter>(), &other), E_NOINTERFACE);

  // Five references now, released through every face in turn.
  EXPECT_EQ(unknown->Release(), 4u);
  EXPECT_EQ(browserAgain->Release(), 3u);
  EXPECT_EQ(player->Release(), 2u);
  EXPECT_EQ(previous->Release(), 1u);
  EXPECT_EQ(browser->Release(), 0u);
}

TEST_F(ProductSettingTest, HoldsTheLogWriterForItsLife) {
  // Counts are compared with this starting value because the fixture's own pointer already holds
  // the writer.
  const ULONG before = writer_->References();
  ComPtr<IYolProductBrowserSetting> setting = Create();
  EXPECT_EQ(writer_->References(), before + 1);
  setting = nullptr;
  EXPECT_EQ(writer_->References(), before);
}

TEST_F(ProductSettingTest, CreationFailsWithoutADataFolderAndLeavesOutUntouched) {
  // Clears the folder that SetUp had put in place, together with the two fallbacks, so the lookup
  // finds nothing.
  environment_.Set("VYRA_DATA_FOLDER", std::nullopt);
  environment_.Set("XDG_DATA_HOME", std::nullopt);
  environment_.Set("HOME", std::nullopt);
  const ULONG before = writer_->References();

  // This address is only compared and never followed. Unlike nullptr, it also shows a call that
  // clears its output on failure.
  IYolProductBrowserSetting* const untouched = reinterpret_cast<IYolProductBrowserSetting*>(0x1);
  IYolProductBrowserSetting* out = untouched;
  EXPECT_EQ(CreateVyxProductSetting(&out, writer_.Get()), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(writer_->References(), before) << "the half-made object let go of the writer";
}

}  // namespace
