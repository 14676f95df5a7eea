/*
 * Checks the browser settings against a real XML file: values are set or read through one
 * CBrowserSetting, the file is inspected, and a second object loads it again. The file is complete
 * once the object is destroyed, so the tests close an inner block, drop a temporary or reset the
 * pointer before they look at it. The fixture's log and product are shared by the settings objects
 * of a test, so log counts add up over them and a change to the product has to come before the
 * object meant to see it. Most integer keys run through one table, and the keys with rules of
 * their own have separate tests.
 */
#include <memory>

#include "SettingsFixture.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/win/Registry.h"

namespace {

using Level = RecordingLogWriter::Level;

// Left, top, right, bottom: a window of 1000 by 700 placed at 10,10. It is expected wherever the
// stored rectangle cannot be used.
constexpr RECT kDefaultRect{10, 10, 1010, 710};

class BrowserSettingTest : public SettingsFixture {
 protected:
  // Gives a loaded object that the caller owns. Two of them alive at once would work on the same
  // file, so a test ends the first before it makes the next. The load is checked with EXPECT
  // because ASSERT needs a function that returns void. Pass other monitors to test where a stored
  // window may appear.
  std::unique_ptr<CBrowserSetting> Make(MonitorList monitors = OneMonitor()) {
    auto setting = std::make_unique<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(monitors));
    EXPECT_EQ(setting->Load(), 0);
    return setting;
  }
  std::filesystem::path File() const { return data_.File("BrowserSettings.xml"); }
  // Hides the fixture's function of the same name, so the call inside has to be qualified; the
  // plain name would find only this one-argument form.
  std::string Stored(const std::string& path) const { return SettingsFixture::Stored(File(), "fernhill", path); }
  // Puts the body below the setting element as it stands, without escaping, so it must be
  // well-formed XML already. It replaces the whole file and has to run before Make, which loads
  // it.
  void WriteSettings(const std::string& body) const {
    WriteWholeFile(File(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fernhill version=\"1.00\"><setting>" + body +
                               "</setting></fernhill>\n");
  }
};

// Ties a setter and getter pair to the place of their value in the file, so that a loop can call
// them through member pointers and compare the result with the XML.
struct IntKey {
  void (CBrowserSetting::*set)(INT);
  INT (CBrowserSetting::*get)();
  const char* section;
  const char* key;
  INT defaultValue;
};

// A new integer key with a plain default needs only a row here to be covered by both loops below.
// Keys that depend on the product's features do not belong here: they read zero while the feature
// is missing, whatever the file holds.
const IntKey kIntKeys[] = {
    {&CBrowserSetting::SetMaximize, &CBrowserSetting::GetMaximize, "mainWindow", "maximize", 0},
    {&CBrowserSetting::SetStatusBarShow, &CBrowserSetting::GetStatusBarShow, "mainWindow", "statusBarShow", 1},
    {&CBrowserSetting::SetCatalogPanelShow, &CBrowserSetting::GetCatalogPanelShow, "mainWindow", "catalogPanelShow", 1},
    {&CBrowserSetting::SetTargetPanelShow, &CBrowserSetting::GetTargetPanelShow, "mainWindow", "targetPanelShow", 1},
    {&CBrowserSetting::SetClipPropShow, &CBrowserSetting::GetClipPropShow, "mainWindow", "clipPropShow", 1},
    {&CBrowserSetting::SetClipPropHeight, &CBrowserSetting::GetClipPropHeight, "mainWindow", "clipPropHeight", 200},
    {&CBrowserSetting::SetMaxClipInfoEntry, &CBrowserSetting::GetMaxClipInfoEntry, "mainWindow", "maxClipInfoEntry",
     20},
    {&CBrowserSetting::SetDisplayClipInfoTooltip, &CBrowserSetting::GetDisplayClipInfoTooltip, "mainWindow",
     "displayClipInfoTooltip", 1},
    {&CBrowserSetting::SetCalendarMonthMoveTo, &CBrowserSetting::GetCalendarMonthMoveTo, "mainWindow",
     "calendarMonthMoveTo", 0},
    {&CBrowserSetting::SetCalReportGroupType, &CBrowserSetting::GetCalReportGroupType, "mainWindow",
     "calReportGroupType", 0},
    {&CBrowserSetting::SetClipViewType, &CBrowserSetting::GetClipViewType, "view", "clipViewType", 0},
    {&CBrowserSetting::SetStartupClipViewType, &CBrowserSetting::GetStartupClipViewType, "view", "startupClipViewType",
     -1},
    {&CBrowserSetting::SetClipThumbnailType, &CBrowserSetting::GetClipThumbnailType, "view", "clipThumbnailType", 0},
    {&CBrowserSetting::SetThumbnailSizePercentage, &CBrowserSetting::GetThumbnailSizePercentage, "view",
     "thumbnailSizePercentage", 50},
    {&CBrowserSetting::SetMaxClipThumbnailCacheCount, &CBrowserSetting::GetMaxClipThumbnailCacheCount, "view",
     "maxClipThumbnailCacheCount", 10000},
    {&CBrowserSetting::SetThumbnailStartTime, &CBrowserSetting::GetThumbnailStartTime, "view", "thumbnailStartTime", 1},
    {&CBrowserSetting::SetMaxReadFileCountForThumbnail, &CBrowserSetting::GetMaxReadFileCountForThumbnail, "view",
     "maxReadFileCountForThumbnail", 30},
    {&CBrowserSetting::SetClipTypeFilter, &CBrowserSetting::GetClipTypeFilter, "view", "clipTypeFilter", -1},
    {&CBrowserSetting::SetDisplayNewIconBadge, &CBrowserSetting::GetDisplayNewIconBadge, "view", "displayNewIconBadge",
     1},
    {&CBrowserSetting::SetDisplayNewIconBadgePeriod, &CBrowserSetting::GetDisplayNewIconBadgePeriod, "view",
     "displayNewIconBadgePeriod", 3},
    {&CBrowserSetting::SetDisplayClipIconBadge, &CBrowserSetting::GetDisplayClipIconBadge, "view",
     "displayClipIconBadge", 1},
    {&CBrowserSetting::SetDblClickType, &CBrowserSetting::GetDblClickType, "view", "dblClickType", 0},
    {&CBrowserSetting::SetIsEnableNetworkDirectoryWatch, &CBrowserSetting::GetIsEnableNetworkDirectoryWatch, "catalog",
     "isEnableNetworkDirectoryWatch", 0},
    {&CBrowserSetting::SetNetworkDirectoryWatchPeriod, &CBrowserSetting::GetNetworkDirectoryWatchPeriod, "catalog",
     "networkDirectoryWatchPeriod", 5},
    {&CBrowserSetting::SetIsEnableDirectoryWatch, &CBrowserSetting::GetIsEnableDirectoryWatch, "catalog",
     "isEnableDirectoryWatch", 0},
    {&CBrowserSetting::SetDirectoryWatchPeriod, &CBrowserSetting::GetDirectoryWatchPeriod, "catalog",
     "directoryWatchPeriod", 5},
    {&CBrowserSetting::SetKeepCondition, &CBrowserSetting::GetKeepCondition, "catalog", "keepCondition", 0},
    {&CBrowserSetting::SetCheckNoCatalog, &CBrowserSetting::GetCheckNoCatalog, "catalog", "checkNoCatalog", 1},
    {&CBrowserSetting::SetCopyDlgAction, &CBrowserSetting::GetCopyDlgAction, "copyDlg", "copyDlgAction", 0},
    {&CBrowserSetting::SetCopyDlgNewCatalog, &CBrowserSetting::GetCopyDlgNewCatalog, "copyDlg", "copyDlgNewCatalog", 1},
    {&CBrowserSetting::SetCopyCreateDateRootFolder, &CBrowserSetting::GetCopyCreateDateRootFolder, "copyDlg",
     "copyCreateDateRootFolder", 1},
    {&CBrowserSetting::SetCopyCreateClipFolder, &CBrowserSetting::GetCopyCreateClipFolder, "copyDlg",
     "copyCreateClipFolder", 1},
    {&CBrowserSetting::SetCopyLimitBandWidthMbps, &CBrowserSetting::GetCopyLimitBandWidthMbps, "copyDlg",
     "copyLimitBandWidthMbps", 0},
    {&CBrowserSetting::SetCopyAlreadyExistsAction, &CBrowserSetting::GetCopyAlreadyExistsAction, "copyDlg",
     "copyAlreadyExistsAction", 0},
    {&CBrowserSetting::SetNetworkShareEnable, &CBrowserSetting::GetNetworkShareEnable, "networkShare",
     "networkShareEnable", 0},
    {&CBrowserSetting::SetNetworkShareUseClipDetect, &CBrowserSetting::GetNetworkShareUseClipDetect, "networkShare",
     "networkShareUseClipDetect", 1},
    {&CBrowserSetting::SetCutToolButtonEnable, &CBrowserSetting::GetCutToolButtonEnable, "targetButton",
     "cutToolButtonEnable", 1},
    {&CBrowserSetting::SetCopyButtonEnable, &CBrowserSetting::GetCopyButtonEnable, "targetButton", "copyButtonEnable",
     1},
    {&CBrowserSetting::SetConvertButtonEnable, &CBrowserSetting::GetConvertButtonEnable, "targetButton",
     "convertButtonEnable", 1},
    {&CBrowserSetting::SetDeleteButtonEnable, &CBrowserSetting::GetDeleteButtonEnable, "targetButton",
     "deleteButtonEnable", 0},
    {&CBrowserSetting::SetUseMedicalInfoMask, &CBrowserSetting::GetUseMedicalInfoMask, "medicalInfoMask",
     "useMedicalInfoMask", 0},
    {&CBrowserSetting::SetParseFileReaderType, &CBrowserSetting::GetParseFileReaderType, "general",
     "parseFileReaderType", 1},
    {&CBrowserSetting::SetParseFileReaderUseTimeBasedSeek, &CBrowserSetting::GetParseFileReaderUseTimeBasedSeek,
     "general", "parseFileReaderUseTimeBasedSeek", 0},
    {&CBrowserSetting::SetParseFileReaderUseIndexMode, &CBrowserSetting::GetParseFileReaderUseIndexMode, "general",
     "parseFileReaderUseIndexMode", 1},
    {&CBrowserSetting::SetMaxClipboardCopyCount, &CBrowserSetting::GetMaxClipboardCopyCount, "general",
     "maxClipboardCopyCount", 10000},
    {&CBrowserSetting::SetIsTempFilePreserved, &CBrowserSetting::GetIsTempFilePreserved, "general",
     "isTempFilePreserved", 0},
};

// Reading is not free of effects: a getter that finds no element answers the default and also puts
// it into the document. That is why the second loop finds every key in a file to which no setter
// was applied.
TEST_F(BrowserSettingTest, IntegerGettersAnswerTheirDefaultAndWriteIt) {
  {
    auto setting = Make();
    for (const IntKey& k : kIntKeys) EXPECT_EQ(((*setting).*k.get)(), k.defaultValue) << k.key;
  }
  EXPECT_TRUE(XmllintAccepts(File()));
  // Read and write for the owner alone; the same file also holds the network share account.
  EXPECT_EQ(FileMode(File()), 0600u);
  for (const IntKey& k : kIntKeys)
    EXPECT_EQ(Stored(std::string(k.section) + "/" + k.key), std::to_string(k.defaultValue)) << k.key;
}

TEST_F(BrowserSettingTest, IntegerSettersAreKeptAcrossASave) {
  {
    auto setting = Make();
    // Each key gets a number of its own, from -499 for the first row to -454 for the last. No
    // default lies in that range, so a lost value shows as well as one that landed under another
    // key. The second loop must walk the table in the same order, since it counts up the same way.
    INT value = -500;
    for (const IntKey& k : kIntKeys) ((*setting).*k.set)(++value);
  }
  auto setting = Make();
  INT value = -500;
  for (const IntKey& k : kIntKeys) EXPECT_EQ(((*setting).*k.get)(), ++value) << k.key;
}

TEST_F(BrowserSettingTest, EmptyElementReadsZeroNotItsDefault) {
  // A missing element means the default, but one that is present without a number means 0. The
  // defaults here are 1 and 200, so falling back to them would fail the test; blanks count as
  // empty too.
  WriteSettings("<mainWindow><statusBarShow/><clipPropHeight>   </clipPropHeight></mainWindow>");
  auto setting = Make();
  EXPECT_EQ(setting->GetStatusBarShow(), 0);
  EXPECT_EQ(setting->GetClipPropHeight(), 0);
}

TEST_F(BrowserSettingTest, NewFileHoldsTheRootAndOnlyTheKeysUsed) {
  {
    auto setting = Make();
    // One getter is enough to create its section, and nothing else may appear beside it.
    setting->GetSortType();
  }
  // rfind with position 0 matches only at the very start of the file, so this checks the
  // declaration and also that its line ends in CR LF.
  EXPECT_EQ(ReadWholeFile(File()).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
  EXPECT_EQ(XPathString(File(), "/fernhill/@version"), "1.00");
  EXPECT_NE(ReadWholeFile(File()).find("xmlns:fernhill=\"http://"), std::string::npos);
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/*"), 1);
  // The two children are clsid and type; the class id is written as all zeros although nobody set
  // it.
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/view/sortType/*"), 2);
  EXPECT_EQ(Stored("view/sortType/clsid"), "00000000-0000-0000-0000-000000000000");
}

TEST_F(BrowserSettingTest, ButtonsTheProductDoesNotOfferReadZeroAndLeaveTheFileAlone) {
  // The stored 1 shows that a missing feature overrides the file. The second button has no
  // element, which shows that such a read, unlike that of the integer keys above, does not write a
  // default.
  WriteSettings("<targetButton><liveButtonEnable>1</liveButtonEnable></targetButton>");
  {
    auto setting = Make();
    EXPECT_EQ(setting->GetLiveButtonEnable(), 0);
    EXPECT_EQ(setting->GetDvdVideoButtonEnable(), 0);
  }
  EXPECT_EQ(Stored("targetButton/liveButtonEnable"), "1");
  EXPECT_EQ(XPathCount(File(), "//dvdVideoButtonEnable"), 0);
  // With the features present the untouched 1 from the file counts again, while the other button
  // starts from its default of 0 and can now be set.
  product_->browserFeatures = {12, 13};
  auto setting = Make();
  EXPECT_EQ(setting->GetLiveButtonEnable(), 1);
  EXPECT_EQ(setting->GetDvdVideoButtonEnable(), 0);
  setting->SetDvdVideoButtonEnable(1);
  EXPECT_EQ(setting->GetDvdVideoButtonEnable(), 1);
}

TEST_F(BrowserSettingTest, DisplayItemsAreFourEntriesWithDefaultsForMissingOnes) {
  struct Case {
    std::string stored;
    std::vector<INT> read;
  };
  // Gaps are filled by position, not by shifting: a single stored 7 takes the first place and the
  // rest stays 2, -1, -1. Of six stored entries the last two are ignored.
  const Case cases[] = {
      {"", {0, 2, -1, -1}},
      {"<itemIndex>7</itemIndex>", {7, 2, -1, -1}},
      {"<itemIndex>1</itemIndex><itemIndex>2</itemIndex><itemIndex>3</itemIndex><itemIndex>4</itemIndex>"
       "<itemIndex>5</itemIndex><itemIndex>6</itemIndex>",
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    WriteSettings("<view><iconViewDispItem>" + c.stored + "</iconViewDispItem><calendarDateViewDispItem>" + c.stored +
                  "</calendarDateViewDispItem></view>");
    auto setting = Make();
    EXPECT_EQ(setting->GetIconViewDispItems(), c.read) << c.stored;
    EXPECT_EQ(setting->GetCalendarDateViewDispItems(), c.read) << c.stored;
  }
}

TEST_F(BrowserSettingTest, DisplayItemSettersPadToFourAndReplaceTheList) {
  {
    auto setting = Make();
    // Five entries followed by one must leave no remains of the first call. The list {3} is filled
    // up with -1 to four entries in the file, so its second place reads -1 and not the default 2
    // that a missing entry would give.
    setting->SetIconViewDispItems({9, 8, 7, 6, 5});
    setting->SetIconViewDispItems({3});
    // A longer list is not cut when it is written: all six entries reach the file, and the getter
    // returns the first four.
    setting->SetCalendarDateViewDispItems({1, 2, 3, 4, 5, 6});
  }
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/view/iconViewDispItem/itemIndex"), 4);
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/view/calendarDateViewDispItem/itemIndex"), 6);
  EXPECT_EQ(Stored("view/iconViewDispItem/clsid"), "00000000-0000-0000-0000-000000000000");
  auto setting = Make();
  EXPECT_EQ(setting->GetIconViewDispItems(), (std::vector<INT>{3, -1, -1, -1}));
  EXPECT_EQ(setting->GetCalendarDateViewDispItems(), (std::vector<INT>{1, 2, 3, 4}));
}

TEST_F(BrowserSettingTest, SortTypeReplacesItsSection) {
  WriteSettings("<view><sortType><stray>1</stray><type>4</type></sortType></view>");
  {
    auto setting = Make();
    EXPECT_EQ(setting->GetSortType(), 4);
    // The setter builds the section anew, so the unknown stray element goes, although reading the
    // type just before had no trouble with it.
    setting->SetSortType(17);
  }
  EXPECT_EQ(XPathCount(File(), "//sortType/stray"), 0);
  EXPECT_EQ(Make()->GetSortType(), 17);
}

TEST_F(BrowserSettingTest, LastPresetAndImporterKeepTheirGuidsAndName) {
  constexpr GUID kNetworkStore = platform::MakeGuid("{C49882CF-E7DE-4D8C-8AA5-B6F4B343DAB9}");
  constexpr GUID kContentImporter = platform::MakeGuid("{A6748FA3-EA03-4543-ADA4-EB25BFE3951E}");
  {
    auto setting = Make();
    // Starts with a value other than the expected one, so the check below proves that the getter
    // writes GUID_NULL and does not merely leave the variable alone.
    GUID store = kNetworkStore;
    LPCWSTR name = nullptr;
    setting->GetLastCatalog(&store, &name);
    EXPECT_EQ(store, GUID_NULL);
    EXPECT_EQ(std::wstring(name), L"");
    EXPECT_EQ(setting->GetLastUseImporter(), kContentImporter);
    // The name has a character beyond the 16-bit range, which must survive the way into the file's
    // UTF-8 and back.
    setting->SetLastCatalog(kNetworkStore, L"Endoskopie \u00e9\U0001F600");
    // Both out pointers are optional; this call has to pass without writing through either.
    setting->GetLastCatalog(nullptr, nullptr);
  }
  // GUIDs are stored in lower case and without braces, unlike the form MakeGuid takes.
  EXPECT_EQ(Stored("catalog/catalogInfoManagerClsId"), "c49882cf-e7de-4d8c-8aa5-b6f4b343dab9");
  EXPECT_EQ(Stored("catalog/lastUseImporter"), "a6748fa3-ea03-4543-ada4-eb25bfe3951e");
  auto setting = Make();
  GUID store{};
  LPCWSTR name = nullptr;
  setting->GetLastCatalog(&store, &name);
  EXPECT_EQ(store, kNetworkStore);
  EXPECT_EQ(std::wstring(name), L"Endoskopie \u00e9\U0001F600");
}

TEST_F(BrowserSettingTest, CopyDialogTextsRoundTrip) {
  {
    auto setting = Make();
    EXPECT_EQ(std::wstring(setting->GetCopyDlgCatalogName()), L"");
    setting->SetCopyDlgCatalogName(L"Kopie");
    // The angle brackets and the ampersand are XML markup, so they come back unchanged only if
    // they are escaped on writing.
    setting->SetCopyDlgDstFolder(L"/media/usb/Fall <1> & 2");
  }
  auto setting = Make();
  EXPECT_EQ(std::wstring(setting->GetCopyDlgCatalogName()), L"Kopie");
  EXPECT_EQ(std::wstring(setting->GetCopyDlgDstFolder()), L"/media/usb/Fall <1> & 2");
}

TEST_F(BrowserSettingTest, NetworkPasswordIsStoredEncipheredAndReadInClear) {
  {
    auto setting = Make();
    EXPECT_EQ(setting->SetNetworkShareAccount(L"//server/share", L"user", L"p\u00e4ss word"), S_OK);
  }
  const std::string stored = Stored("networkShare/networkFolderPassword");
  // Base64 turns 32 bytes, two AES blocks, into 44 characters; a single block would give 24.
  EXPECT_EQ(stored.size(), 44u);
  // The file is UTF-8, so the clear text is searched for by its encoded bytes; C3 A4 is the
  // umlaut.
  EXPECT_EQ(ReadWholeFile(File()).find("p\xC3\xA4ss"), std::string::npos);
  EXPECT_FALSE(log_->Mentions(L"p\u00e4ss"));
  platform::ComPtr<IYolCryptString> cipher;
  // A cipher made apart from the settings object can open the text, so the key pair must come from
  // a place both share and not from the object itself.
  ASSERT_EQ(CreateAesCryptString(cipher.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(cipher->Decrypt(platform::Utf8ToWide(stored).c_str()), L"p\u00e4ss word");

  auto setting = Make();
  std::wstring folder, user, password;
  EXPECT_EQ(setting->GetNetworkShareAccount(folder, user, password), S_OK);
  EXPECT_EQ(folder, L"//server/share");
  EXPECT_EQ(user, L"user");
  EXPECT_EQ(password, L"p\u00e4ss word");
}

TEST_F(BrowserSettingTest, PasswordThatDoesNotDecipherIsKeptUntilANewOneIsSet) {
  // A pair of its own, under which the text below surely fails its padding check.
  platform::RegistryKey store;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store),
            S_OK);
  // The pair has to be stored before the first cipher is made. With a fixed pair the outcome is
  // the same in each run, whereas under an arbitrary one the wrong text could pass the padding
  // check by chance.
  ASSERT_EQ(store.SetString(kPasswordCipherKeyValue, L"0123456789abcdef"), S_OK);
  ASSERT_EQ(store.SetString(kPasswordCipherIvValue, L"fedcba9876543210"), S_OK);
  // Enciphered with a pair this installation does not have.
  const std::string foreign = "q83vEjRWeJCrze8SNFZ4kA==";
  WriteSettings("<networkShare><networkFolderPassword>" + foreign + "</networkFolderPassword></networkShare>");
  {
    auto setting = Make();
    std::wstring folder, user, password;
    // An unreadable password does not fail the read: the account comes back with an empty
    // password, and the log tells the rest.
    EXPECT_EQ(setting->GetNetworkShareAccount(folder, user, password), S_OK);
    EXPECT_EQ(password, L"");
    EXPECT_EQ(setting->GetNetworkShareAccount(folder, user, password), S_OK);
    // The options page writes back what it read.
    EXPECT_EQ(setting->SetNetworkShareAccount(L"//other/share", user.c_str(), password.c_str()), S_OK);
  }
  // The empty password written back must not wipe the stored text, while the folder of the same
  // call is changed.
  EXPECT_EQ(Stored("networkShare/networkFolderPassword"), foreign);
  EXPECT_EQ(Stored("networkShare/networkSettingFolder"), "//other/share");
  // Two reads and one write met the same bad text, yet a single error is logged, and that line
  // must not quote the text.
  EXPECT_EQ(log_->Count(Level::Error, L"password cannot be deciphered"), 1);
  EXPECT_FALSE(log_->Mentions(platform::Utf8ToWide(foreign)));

  {
    auto setting = Make();
    // A password that is not empty replaces the unreadable one, so the account can be repaired by
    // entering it again.
    EXPECT_EQ(setting->SetNetworkShareAccount(L"//other/share", L"", L"new"), S_OK);
  }
  std::wstring folder, user, password;
  EXPECT_EQ(Make()->GetNetworkShareAccount(folder, user, password), S_OK);
  EXPECT_EQ(password, L"new");
}

TEST_F(BrowserSettingTest, EmptyPasswordReplacesAGoodOne) {
  {
    auto setting = Make();
    EXPECT_EQ(setting->SetNetworkShareAccount(L"", L"", L"old"), S_OK);
  }
  {
    auto setting = Make();
    // Here the stored password can be deciphered, so an empty one is taken as a real change and
    // clears it. Keeping the old text is the exception for one that cannot be read, and no error
    // is logged on this path.
    EXPECT_EQ(setting->SetNetworkShareAccount(L"", L"", L""), S_OK);
  }
  std::wstring folder, user, password;
  EXPECT_EQ(Make()->GetNetworkShareAccount(folder, user, password), S_OK);
  EXPECT_EQ(password, L"");
  EXPECT_EQ(log_->Count(Level::Error, L"password cannot be deciphered"), 0);
}

TEST_F(BrowserSettingTest, WithoutACipherNoPasswordIsWrittenInClear) {
  platform::RegistryKey store;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store),
            S_OK);
  // A key of the wrong length leaves the settings without a cipher. Setting the account still
  // succeeds, but the password is dropped with a logged error instead of being written as plain
  // text.
  ASSERT_EQ(store.SetString(kPasswordCipherKeyValue, L"too short"), S_OK);
  {
    auto setting = Make();
    EXPECT_EQ(setting->SetNetworkShareAccount(L"", L"", L"secret"), S_OK);
  }
  EXPECT_EQ(Stored("networkShare/networkFolderPassword"), "");
  EXPECT_EQ(log_->Count(Level::Error, L"password cipher unavailable"), 1);
}

TEST_F(BrowserSettingTest, MedicalMasksAreFoundByColumnAndMadeOnlyBySetting) {
  {
    auto setting = Make();
    // Reading a column without an entry answers 0 and creates nothing, not even the enclosing
    // section.
    EXPECT_EQ(setting->GetMedicalInfoMask(3), 0);
  }
  EXPECT_EQ(XPathCount(File(), "//medicalInfoMask"), 0);
  {
    auto setting = Make();
    setting->SetMedicalInfoMask(3, 1);
    setting->SetMedicalInfoMask(5, 0);
    // Setting column 3 again updates its entry. With column 5, which gets an entry even for the
    // value 0, the file holds two and not three.
    setting->SetMedicalInfoMask(3, 1);
  }
  EXPECT_EQ(XPathCount(File(), "//medicalInfoMaskIndex"), 2);
  auto setting = Make();
  EXPECT_EQ(setting->GetMedicalInfoMask(3), 1);
  EXPECT_EQ(setting->GetMedicalInfoMask(5), 0);
  EXPECT_EQ(setting->GetMedicalInfoMask(4), 0);
}

TEST_F(BrowserSettingTest, FinderItemsMatchTheirGuidInAnyCaseAndAreNotMadeByReading) {
  constexpr GUID kItem = platform::MakeGuid("{0B1D4256-7556-43D8-87F8-2F958B606485}");
  constexpr GUID kOther = platform::MakeGuid("{B3ED0ADE-32D5-4079-9DA9-E77560A1BE5D}");
  // The stored GUID is in upper case while the settings write lower case, so the match must not
  // depend on case; otherwise the later set would add a second entry for the same item.
  WriteSettings(
      "<finderCollapsed><guid>0B1D4256-7556-43D8-87F8-2F958B606485</guid><collapsed>1</collapsed></finderCollapsed>");
  {
    auto setting = Make();
    INT collapsed = -1;
    EXPECT_EQ(setting->GetFinderCollapsed(kItem, &collapsed), S_OK);
    EXPECT_EQ(collapsed, 1);
    // An unknown item is no failure: S_FALSE comes with the value set to 0, which replaces the 1
    // left by the call before. A null pointer is refused with E_POINTER.
    EXPECT_EQ(setting->GetFinderCollapsed(kOther, &collapsed), S_FALSE);
    EXPECT_EQ(collapsed, 0);
    EXPECT_EQ(setting->GetFinderCollapsed(kOther, nullptr), E_POINTER);
  }
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/finderCollapsed"), 1);
  {
    auto setting = Make();
    // Changes the entry already in the file; the next call finds none for its GUID and appends
    // one, which is why the second position is checked below.
    setting->SetFinderCollapsed(kItem, 0);
    setting->SetFinderCollapsed(kOther, 1);
  }
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/finderCollapsed"), 2);
  EXPECT_EQ(Stored("finderCollapsed[2]/guid"), "b3ed0ade-32d5-4079-9da9-e77560a1be5d");
  auto setting = Make();
  INT collapsed = -1;
  EXPECT_EQ(setting->GetFinderCollapsed(kItem, &collapsed), S_OK);
  EXPECT_EQ(collapsed, 0);
  EXPECT_EQ(setting->GetFinderCollapsed(kOther, &collapsed), S_OK);
  EXPECT_EQ(collapsed, 1);
}

TEST_F(BrowserSettingTest, WindowOnAMissingMonitorReadsAsTheDefaultAndStaysInTheFile) {
  WriteSettings("<mainWindow><left>2500</left><top>100</top><right>3500</right><bottom>900</bottom></mainWindow>");
  // The stored window lies wholly to the right of the one monitor, so the default is answered. The
  // file must keep 2500: writing the default back would lose the place for the time when the
  // second monitor is there again.
  EXPECT_EQ(Make()->GetWindowRect("mainWindow"), kDefaultRect);
  EXPECT_EQ(Stored("mainWindow/left"), "2500");
  MonitorList two = OneMonitor();
  // This monitor covers 1920 to 3840, so the window from 2500 to 3500 fits and is returned as
  // stored. With an empty monitor list no window can fit, and the default is used.
  two.push_back(MonitorArea{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 0});
  EXPECT_EQ(Make(two)->GetWindowRect("mainWindow"), (RECT{2500, 100, 3500, 900}));
  EXPECT_EQ(Make({})->GetWindowRect("mainWindow"), kDefaultRect);
  {
    auto setting = Make();
    setting->SetWindowRect("mainWindow", RECT{20, 30, 40, 50});
  }
  EXPECT_EQ(Make()->GetWindowRect("mainWindow"), (RECT{20, 30, 40, 50}));
  // The width would be -2147483648 - 100, which is below the range of a 32-bit integer. Such a
  // rectangle has to be turned down without relying on that subtraction.
  WriteSettings(
      "<mainWindow><left>100</left><top>100</top><right>-2147483648</right><bottom>900</bottom></mainWindow>");
  EXPECT_EQ(Make()->GetWindowRect("mainWindow"), kDefaultRect);
}

TEST_F(BrowserSettingTest, FileOfAnotherVersionIsTakenAndAForeignOneKept) {
  WriteWholeFile(File(),
                 "<fernhill version=\"2.00\"><setting><mainWindow><clipPropHeight>321</clipPropHeight>"
                 "</mainWindow></setting></fernhill>");
  // A different version number is no reason to reject the file: its values are used, and the
  // number stays as it was after the object is gone.
  EXPECT_EQ(Make()->GetClipPropHeight(), 321);
  EXPECT_EQ(XPathString(File(), "/fernhill/@version"), "2.00");

  // A root element of another name is not ours to read. The settings start from their defaults,
  // and the old content is kept unchanged beside the file under the full name with .bad added.
  WriteWholeFile(File(), "<sov5client><setting/></sov5client>");
  EXPECT_EQ(Make()->GetClipPropHeight(), 200);
  EXPECT_EQ(ReadWholeFile(File().string() + ".bad"), "<sov5client><setting/></sov5client>");
}

TEST_F(BrowserSettingTest, LabelsAndIdleLogoutLiveInMemory) {
  auto setting = Make();
  // A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red and 0xFF0000 is
  // blue.
  const std::pair<const wchar_t*, COLORREF> labels[] = {
      {L"Label 1", 0x0000FF}, {L"Label 2", 0x0080FF}, {L"Label 3", 0x00FF00},
      {L"Label 4", 0xFF0000}, {L"Label 5", 0x8000FF},
  };
  for (INT i = 0; i < 5; ++i) {
    EXPECT_EQ(std::wstring(setting->GetLabelTitle(i)), labels[i].first);
    EXPECT_EQ(setting->GetLabelColor(i), labels[i].second);
  }
  setting->SetLabelTitle(2, L"Befund");
  setting->SetLabelColor(2, 0x123456);
  // Valid label indexes run from 0 to 4. Setting outside them is ignored, and reading there gives
  // an empty text, not a null pointer, so the result can go straight into a wstring.
  setting->SetLabelTitle(5, L"none");
  EXPECT_EQ(std::wstring(setting->GetLabelTitle(2)), L"Befund");
  EXPECT_EQ(setting->GetLabelColor(2), 0x123456u);
  EXPECT_EQ(std::wstring(setting->GetLabelTitle(5)), L"");
  EXPECT_EQ(std::wstring(setting->GetLabelTitle(-1)), L"");
  EXPECT_EQ(setting->GetIdleLogoutEnabled(), 0);
  EXPECT_EQ(setting->GetIdleLogoutSeconds(), 599940);
  setting->SetIdleLogout(1, 300);
  EXPECT_EQ(setting->GetIdleLogoutSeconds(), 300);
  // Destroys the object before the end of the test so that the file can be checked: neither the
  // labels nor the idle logout may have left an element in it.
  setting.reset();
  EXPECT_EQ(XPathCount(File(), "/fernhill/setting/*"), 0);
}

TEST_F(BrowserSettingTest, WithoutADataFolderNothingIsWritten) {
  // Must come before Make. The load still reports success and getters answer their defaults, so
  // the settings work in memory; one error is logged for the whole life of the object, and no file
  // appears in the data folder.
  product_->dataFolder.clear();
  {
    auto setting = Make();
    EXPECT_EQ(setting->GetClipPropHeight(), 200);
  }
  EXPECT_TRUE(std::filesystem::is_empty(data_.Path()));
  EXPECT_EQ(log_->Count(Level::Error, L"setting file has no path"), 1);
}

}  // namespace
