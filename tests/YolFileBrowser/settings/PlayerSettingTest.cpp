/*
 * Checks the player settings object against the XML file it loads and saves. Most tests write a
 * file, make a setting, call its getters or setters, and then look at the file with XPath or
 * through a second setting. Releasing a setting saves it without a call to Save, which is why many
 * tests hold it in an inner block and inspect the file only after that block ends. Reading a
 * missing key generally adds it to the file with its default. Files that are refused, unreadable
 * or reached through a link each have their own rule about what may be written.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <stdexcept>

#include "SettingsFixture.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"

namespace {

using platform::ComPtr;

// What a window rectangle reads as when its key is missing or its stored value would not place a
// usable window.
constexpr RECT kDefaultRect{10, 10, 810, 610};

// Adds to the shared fixture the creation of a setting and access to its file in the data folder.
// A setting used as a temporary, as in Make()->GetAudioVolume(), is released and therefore saved
// at the end of that statement.
class PlayerSettingTest : public SettingsFixture {
 protected:
  // The monitors are passed in, so tests of window positions do not depend on the screen of the
  // machine they run on.
  ComPtr<IJovPlayerSetting> Make(const MonitorSource& monitors) {
    ComPtr<IJovPlayerSetting> setting;
    EXPECT_EQ(CreatePlayerSetting(setting.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), monitors), S_OK);
    return setting;
  }
  ComPtr<IJovPlayerSetting> Make() { return Make(SourceOf(OneMonitor())); }
  std::filesystem::path File() const { return data_.File("PlayerSettings.xml"); }
  // Hides the fixture's function of the same name and fixes the file and root. Paths start below
  // the "setting" element, and a missing key gives the empty text.
  std::string Stored(const std::string& path) const { return SettingsFixture::Stored(File(), "sov5client", path); }
  // A settings file whose "setting" holds body.
  void WriteSettings(const std::string& body) const {
    // The body is inserted as it is, without escaping, so a caller must pass well-formed XML.
    WriteWholeFile(File(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><setting>" + body +
                               "</setting></sov5client>\n");
  }
};

TEST_F(PlayerSettingTest, NewFileHoldsTheDeclarationTheRootAndOnlyTheKeysUsed) {
  {
    auto setting = Make();
    // The result is ignored; the read alone has to put audioVolume, with its default of 100, into
    // the file.
    setting->GetAudioVolume();
  }
  const std::string text = ReadWholeFile(File());
  // A match at position 0 means the text starts with the declaration, followed here by a CR LF
  // line end.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << text;
  EXPECT_TRUE(XmllintAccepts(File()));
  EXPECT_EQ(FileMode(File()), 0600u);
  EXPECT_EQ(XPathString(File(), "/sov5client/@version"), "1.00");
  EXPECT_NE(text.find("xmlns:sov5client=\"http://"), std::string::npos);
  EXPECT_EQ(XPathCount(File(), "/sov5client/setting/*"), 1);
  EXPECT_EQ(XPathCount(File(), "/sov5client/setting/general/*"), 1);
  EXPECT_EQ(Stored("general/audioVolume"), "100");
}

TEST_F(PlayerSettingTest, NumbersAreTheLeadingIntegerOfTheText) {
  // Leading blanks and a sign are accepted and anything after the digits is ignored. A number too
  // large stops at 2147483647. A key that is present without digits reads 0, not the default of
  // 100 used for a missing key.
  const std::pair<const char*, INT> cases[] = {
      {"", 0}, {"abc", 0}, {" 42", 42}, {"-7x", -7}, {"+3", 3}, {"99999999999", 2147483647}, {"12 34", 12},
  };
  for (const auto& [text, value] : cases) {
    WriteSettings(std::string("<general><audioVolume>") + text + "</audioVolume></general>");
    EXPECT_EQ(Make()->GetAudioVolume(), value) << '"' << text << '"';
  }
}

TEST_F(PlayerSettingTest, ProxyKeysReadZeroAndStayOutOfTheFileWhileTheProductOffersNoProxies) {
  WriteSettings("<general><useProxyMode>1</useProxyMode></general>");
  const std::string before = ReadWholeFile(File());
  {
    auto setting = Make();
    EXPECT_EQ(setting->GetUseProxyMode(), 0);
    EXPECT_EQ(setting->GetUseProxyFile(), 0);
  }
  // The getter reported 0, yet the stored 1 must survive the save so that it counts again once
  // proxies are offered.
  EXPECT_EQ(Stored("general/useProxyMode"), "1");
  // Unlike other getters, these add no key for a missing value while the feature is absent.
  EXPECT_EQ(XPathCount(File(), "//useProxyFile"), 0);

  // With feature 7 present the stored 1 is read again, while the missing useProxyFile still reads
  // 0.
  product_->playerFeatures = {7};
  auto setting = Make();
  EXPECT_EQ(setting->GetUseProxyMode(), 1);
  EXPECT_EQ(setting->GetUseProxyFile(), 0);
}

TEST_F(PlayerSettingTest, TimecodeModeFallsBackOnTheOlderRelativeKey) {
  struct Case {
    const char* stored;
    INT mode;
    const char* storedMode;
    // The older key is read, and so kept, only for a missing mode.
    const char* storedRelative;
  };
  // A missing mode is the opposite of the older key, so relative 0 gives mode 1 and relative 1
  // gives mode 0. With neither key present the relative one defaults to 1, hence mode 0. A stored
  // mode wins even where the older key disagrees, and that key is then neither changed nor added.
  const Case cases[] = {
      {"", 0, "0", "1"},
      {"<displayTcRelative>0</displayTcRelative>", 1, "1", "0"},
      {"<displayTcRelative>1</displayTcRelative>", 0, "0", "1"},
      {"<displayTcRelative>0</displayTcRelative><displayTimecodeMode>0</displayTimecodeMode>", 0, "0", "0"},
      {"<displayTcRelative>1</displayTcRelative><displayTimecodeMode>1</displayTimecodeMode>", 1, "1", "1"},
      {"<displayTimecodeMode>2</displayTimecodeMode>", 2, "2", ""},
      {"<displayTimecodeMode>0</displayTimecodeMode>", 0, "0", ""},
  };
  for (const Case& c : cases) {
    WriteSettings(std::string("<general>") + c.stored + "</general>");
    {
      auto setting = Make();
      EXPECT_EQ(setting->GetDisplayTimecodeMode(), c.mode) << c.stored;
    }
    EXPECT_EQ(Stored("general/displayTimecodeMode"), c.storedMode) << c.stored;
    EXPECT_EQ(Stored("general/displayTcRelative"), c.storedRelative) << c.stored;
  }
}

TEST_F(PlayerSettingTest, StillFormatsTheProductDoesNotOfferReadAsOthersAndStayStored) {
  struct Case {
    std::set<INT> features;
    INT stored;
    INT read;
  };
  // Format 5 needs feature 35 and otherwise reads as 2. Format 7 needs feature 36 and otherwise
  // reads as 1. Format 8 needs both: with 36 alone it becomes 7, with 35 alone or neither it
  // becomes 1.
  const Case cases[] = {
      {{}, 1, 1},   {{}, 2, 2},   {{}, 4, 4},   {{}, 5, 2},   {{}, 6, 3},   {{}, 7, 1},       {{}, 8, 1},
      {{35}, 5, 5}, {{35}, 7, 1}, {{35}, 8, 1}, {{36}, 8, 7}, {{36}, 7, 7}, {{35, 36}, 8, 8},
  };
  for (const Case& c : cases) {
    product_->playerFeatures = c.features;
    WriteSettings("<general><stillFileFormatType>" + std::to_string(c.stored) + "</stillFileFormatType></general>");
    EXPECT_EQ(Make()->GetStillFileFormatType(), c.read) << c.stored << " with " << c.features.size() << " features";
    // The substitute is only what the getter returns. Saving it would lose the user's choice for a
    // product that does offer the format.
    EXPECT_EQ(Stored("general/stillFileFormatType"), std::to_string(c.stored));
  }
  product_->playerFeatures = {};
  // Without a file there is no stored format, so this reads the default, which depends on the
  // features too: 1 without feature 35 and 5 with it.
  std::filesystem::remove(File());
  EXPECT_EQ(Make()->GetStillFileFormatType(), 1);
  product_->playerFeatures = {35};
  std::filesystem::remove(File());
  EXPECT_EQ(Make()->GetStillFileFormatType(), 5);
}

TEST_F(PlayerSettingTest, TimelineButtonsSkipIdZeroAndGainTheirMissingShowFlag) {
  WriteSettings(
      "<conditionTLButtonList>"
      "<conditionTLButton><controlID>0</controlID><show>1</show></conditionTLButton>"
      "<conditionTLButton><controlID>12</controlID></conditionTLButton>"
      "<conditionTLButton><controlID>4294967295</controlID><show>0</show></conditionTLButton>"
      "</conditionTLButtonList>");
  // The list starts with an entry of its own to show that the getter appends and does not clear
  // what the caller passes in.
  CONDITION_TLBUTTON_LIST list{std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{99, 1})};
  {
    auto setting = Make();
    ASSERT_EQ(setting->GetConditionTLButtonList(TRUE, list), S_OK);
    CONDITION_TLBUTTON_LIST still;
    // FALSE selects the separate still list, which is empty here although the other one has
    // buttons.
    ASSERT_EQ(setting->GetConditionTLButtonList(FALSE, still), S_OK);
    EXPECT_TRUE(still.empty());
  }
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->controlId, 99u);
  EXPECT_EQ(list[1]->controlId, 12u);
  EXPECT_EQ(list[1]->show, 1);
  // The largest 32-bit unsigned value comes back whole, so ids are not cut at the signed limit as
  // the INT settings are.
  EXPECT_EQ(list[2]->controlId, 4294967295u);
  EXPECT_EQ(list[2]->show, 0);
  // XPath counts from 1 and the button with id 0 is skipped on reading but stays in the file, so
  // id 12 is the second element. Its missing flag was written back as 1.
  EXPECT_EQ(Stored("conditionTLButtonList/conditionTLButton[2]/show"), "1");
}

TEST_F(PlayerSettingTest, TimelineButtonListsAreReplacedWhole) {
  {
    auto setting = Make();
    // The null entry must not make the call fail.
    CONDITION_TLBUTTON_LIST first{std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{1, 1}),
                                  std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{2, 0}), nullptr};
    ASSERT_EQ(setting->SetConditionTLButtonList(FALSE, first), S_OK);
    CONDITION_TLBUTTON_LIST second{std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{3000000000u, 1})};
    ASSERT_EQ(setting->SetConditionTLButtonList(FALSE, second), S_OK);
  }
  // The second call has to remove the buttons of the first; if it only added or overwrote by
  // position, more than one would remain.
  EXPECT_EQ(XPathCount(File(), "/sov5client/setting/conditionTLButtonListStill/conditionTLButton"), 1);
  EXPECT_EQ(Stored("conditionTLButtonListStill/conditionTLButton/controlID"), "3000000000");
  CONDITION_TLBUTTON_LIST list;
  ASSERT_EQ(Make()->GetConditionTLButtonList(FALSE, list), S_OK);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->controlId, 3000000000u);
}

TEST_F(PlayerSettingTest, CleanUpSettingsHaveTheirDefaults) {
  // Only one of the four values is stored, so the others show their defaults: 30 days for
  // thumbnails and a timeout of 1000 for both.
  WriteSettings("<general><oldWaveformCacheFileDeleteDays>7</oldWaveformCacheFileDeleteDays></general>");
  auto setting = Make();
  INT days = 0;
  LONGLONG timeout = 0;
  ASSERT_EQ(setting->GetOldThumbnailFileDeleteSetting(&days, &timeout), S_OK);
  EXPECT_EQ(days, 30);
  EXPECT_EQ(timeout, 1000);
  ASSERT_EQ(setting->GetOldWaveformCacheFileDeleteSetting(&days, &timeout), S_OK);
  EXPECT_EQ(days, 7);
  EXPECT_EQ(timeout, 1000);
  EXPECT_EQ(setting->GetOldThumbnailFileDeleteSetting(nullptr, &timeout), E_POINTER);
  // The setting is still alive at this point, so the file has to be written explicitly before it
  // is inspected.
  ASSERT_EQ(setting->Save(), S_OK);
  EXPECT_EQ(Stored("general/oldThumbnailFileDeleteTimeout"), "1000");
}

TEST_F(PlayerSettingTest, GuidKeysAreLowerCaseWithoutBraces) {
  constexpr GUID kExporter = platform::MakeGuid("{0A2CFE4B-E26A-44E3-A367-E0F141131B77}");
  {
    auto setting = Make();
    // Reading a missing exporter gives GUID_NULL and leaves no text under the key.
    EXPECT_EQ(setting->GetLastStillExporter(), GUID_NULL);
    ASSERT_EQ(setting->SetLastMovieExporter(kExporter), S_OK);
  }
  EXPECT_EQ(Stored("general/lastStillExporter"), "");
  EXPECT_EQ(Stored("general/lastMovieExporter"), "0a2cfe4b-e26a-44e3-a367-e0f141131b77");
  EXPECT_EQ(Make()->GetLastMovieExporter(), kExporter);
  // Text that does not parse as a GUID reads like a missing one instead of failing.
  WriteSettings("<general><lastMovieExporter>not a guid</lastMovieExporter></general>");
  EXPECT_EQ(Make()->GetLastMovieExporter(), GUID_NULL);
}

TEST_F(PlayerSettingTest, TextKeysHaveTheirDefaultsAndKeepAnyText) {
  // The default working folder is "work" inside the data folder, not a fixed path.
  const std::wstring work = platform::Utf8ToWide((data_.Path() / "work").string());
  {
    auto setting = Make();
    EXPECT_EQ(std::wstring(setting->GetWorkingFolder()), work);
    EXPECT_EQ(std::wstring(setting->GetFixedDestFolderAppName()), L"Client");
    // The characters <, & and > have to be escaped in the XML, and the emoji lies outside the
    // Basic Multilingual Plane; both must come back unchanged.
    ASSERT_EQ(setting->SetFixedDestFolderAppName(L"Kl\u00efnik \U0001F600 <&>"), S_OK);
    ASSERT_EQ(setting->SetWorkingFolder(L"/srv/work"), S_OK);
  }
  EXPECT_EQ(Stored("general/workingFolder"), "/srv/work");
  auto setting = Make();
  EXPECT_EQ(std::wstring(setting->GetFixedDestFolderAppName()), L"Kl\u00efnik \U0001F600 <&>");
  EXPECT_EQ(std::wstring(setting->GetWorkingFolder()), L"/srv/work");
}

using RectSetter = HRESULT (IJovPlayerSetting::*)(const RECT*);
using RectGetter = RECT (IJovPlayerSetting::*)();

// Pairs the setter and getter of one window with its section in the file, so that a single test
// can run the same cases on all of them. A new window rectangle needs only another row in the
// table.
struct RectKey {
  RectSetter set;
  RectGetter get;
  const char* section;
};

const RectKey kRectKeys[] = {
    {&IJovPlayerSetting::SetMainWindowRect, &IJovPlayerSetting::GetMainWindowRect, "mainWindow"},
    {&IJovPlayerSetting::SetMaskPresetWindowRect, &IJovPlayerSetting::GetMaskPresetWindowRect, "maskPreset"},
    {&IJovPlayerSetting::SetMaskEditWindowRect, &IJovPlayerSetting::GetMaskEditWindowRect, "maskEdit"},
    {&IJovPlayerSetting::SetOverlaySettingWindowRect, &IJovPlayerSetting::GetOverlaySettingWindowRect,
     "overlaySetting"},
    {&IJovPlayerSetting::SetStillFrameWindowRect, &IJovPlayerSetting::GetStillFrameWindowRect, "stillFrame"},
};

TEST_F(PlayerSettingTest, WindowRectanglesThatPlaceNoWindowReadAsTheDefault) {
  struct Case {
    RECT stored;
    RECT read;
  };
  // What decides is the top left corner. The rectangle at 1920, 1040 is taken although nearly all
  // of it lies off the work area, while the one starting at -5 is refused although most of it
  // would be visible. The extreme LONG values are there because subtracting left or top from them
  // could overflow.
  const Case cases[] = {
      {{100, 200, 900, 800}, {100, 200, 900, 800}},
      // The work area's edges count as on it; the panel below does not.
      {{1920, 1040, 2000, 1100}, {1920, 1040, 2000, 1100}},
      {{500, 1041, 900, 1200}, kDefaultRect},
      {{2500, 100, 3000, 600}, kDefaultRect},
      {{-5, 100, 300, 600}, kDefaultRect},
      // Inverted, empty or wider than any screen: a window's size is
      // computed from these and must come out positive and in range.
      {{800, 200, 100, 600}, kDefaultRect},
      {{100, 600, 900, 200}, kDefaultRect},
      {{100, 200, 100, 600}, kDefaultRect},
      {{100, 200, std::numeric_limits<LONG>::min(), 600}, kDefaultRect},
      {{100, 200, std::numeric_limits<LONG>::max(), 600}, kDefaultRect},
      {{0, 0, 1920, std::numeric_limits<LONG>::max()}, kDefaultRect},
  };
  for (const RectKey& k : kRectKeys) {
    for (const Case& c : cases) {
      {
        auto setting = Make();
        EXPECT_EQ(((*setting).*k.get)(), kDefaultRect) << k.section;
        // The setter accepts any rectangle, even an inverted one. The check belongs to the getter,
        // so the file keeps exactly what was set.
        ASSERT_EQ(((*setting).*k.set)(&c.stored), S_OK);
      }
      EXPECT_EQ(Stored(std::string(k.section) + "/left"), std::to_string(c.stored.left));
      // A new setting is made so that the value comes from the file and not from the object that
      // was just given it.
      EXPECT_EQ(((*Make()).*k.get)(), c.read) << k.section << " at " << c.stored.left << ", " << c.stored.top;
      // The next case expects the default before it sets anything, so the file must not carry this
      // rectangle over.
      std::filesystem::remove(File());
    }
    EXPECT_EQ(((*Make()).*k.set)(nullptr), E_POINTER);
  }
}

TEST_F(PlayerSettingTest, WithoutMonitorsTheFileIsReadAndRectanglesAreTheDefault) {
  // This rectangle would be valid on the fixture's monitor, so only the lack of monitors can turn
  // it into the default.
  WriteSettings(
      "<mainWindow><left>100</left><top>100</top><right>500</right><bottom>500</bottom></mainWindow>"
      "<general><audioVolume>33</audioVolume></general>");
  // The sources are an empty list, one that throws, and an empty function object, which would
  // throw if it were called. None of them may stop the setting from being made.
  const MonitorSource sources[] = {SourceOf({}), []() -> MonitorList { throw std::runtime_error("no display"); },
                                   MonitorSource()};
  for (const MonitorSource& source : sources) {
    auto setting = Make(source);
    EXPECT_EQ(setting->GetMainWindowRect(), kDefaultRect);
    EXPECT_EQ(setting->GetAudioVolume(), 33);
  }
}

TEST_F(PlayerSettingTest, FileWithoutDeclarationIsTakenAndGainsOne) {
  WriteWholeFile(File(),
                 "<sov5client version=\"2.00\"><setting><general><audioVolume>5</audioVolume></general>"
                 "</setting></sov5client>");
  {
    auto setting = Make();
    EXPECT_EQ(setting->GetAudioVolume(), 5);
  }
  EXPECT_EQ(ReadWholeFile(File()).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  // The version of an accepted file is kept and not reset to the 1.00 that a new file gets.
  EXPECT_EQ(XPathString(File(), "/sov5client/@version"), "2.00");
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".bad"));
}

TEST_F(PlayerSettingTest, RefusedFileIsKeptBesideTheNewOne) {
  // In order: the right root without a "setting" child, another root, XML that is cut off, and an
  // empty file.
  const std::string refused[] = {
      "<sov5client><general/></sov5client>",
      "<?xml version=\"1.0\"?><fernhill><setting/></fernhill>",
      "<sov5client><setting>",
      "",
  };
  // The first refused file is kept as ".bad" and later ones get a number, so no kept copy
  // overwrites an earlier one.
  const std::string keptAs[] = {".bad", ".bad.1", ".bad.2", ".bad.3"};
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    const std::string& text = refused[i];
    WriteWholeFile(File(), text);
    {
      auto setting = Make();
      EXPECT_EQ(setting->GetAudioVolume(), 100) << text;
    }
    EXPECT_EQ(Stored("general/audioVolume"), "100") << text;
  }
  // The copies are compared after the last round, which would reveal one that a later round had
  // replaced.
  for (std::size_t i = 0; i < std::size(refused); ++i)
    EXPECT_EQ(ReadWholeFile(File().string() + keptAs[i]), refused[i]) << "every refused file is kept";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"kept as : "), 4);
}

TEST_F(PlayerSettingTest, AFileThatCannotBeReadIsNeitherKeptAsideNorSavedOver) {
  // Unlike stat, lstat does not follow a link, so this reports the type of the entry itself, or 0
  // if there is none.
  const auto fileType = [this] {
    struct stat status {};
    return lstat(File().c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
  };
  // A pipe in the file's place cannot be read without a writer; root reads a
  // file whatever its mode, so the mode case needs another user.
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  {
    auto setting = Make();
    EXPECT_EQ(setting->GetAudioVolume(), 100);
    // The setter succeeds because it changes the value in memory; only the later save must leave
    // the file alone.
    EXPECT_EQ(setting->SetAudioVolume(7), S_OK);
  }
  EXPECT_EQ(fileType(), static_cast<mode_t>(S_IFIFO)) << "the pipe is not replaced";
  std::filesystem::remove(File());
  if (geteuid() != 0) {
    WriteSettings("<general><audioVolume>5</audioVolume></general>");
    const std::string before = ReadWholeFile(File());
    ASSERT_EQ(chmod(File().c_str(), 0), 0);
    {
      auto setting = Make();
      EXPECT_EQ(setting->GetAudioVolume(), 100);
      EXPECT_EQ(setting->SetAudioVolume(7), S_OK);
    }
    // Access is given back so that the test itself can read the file and compare it.
    ASSERT_EQ(chmod(File().c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(File()), before);
  }
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".bad"));
  // The pipe gives one error, and the mode case adds a second when the test does not run as root.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"setting file cannot be read"), geteuid() != 0 ? 2 : 1);
}

TEST_F(PlayerSettingTest, ASettingsFileThatIsALinkStaysALinkAndItsTargetIsNotWritten) {
  // An accepted file would normally be saved over and a refused one moved aside. Both steps have
  // to be skipped for a link, so both kinds are tried.
  const std::pair<const char*, std::string> cases[] = {
      {"accepted",
       "<?xml version=\"1.0\"?><sov5client version=\"1.00\"><setting><general><audioVolume>5"
       "</audioVolume></general></setting></sov5client>"},
      {"refused", "<sov5client><general/></sov5client>"},
  };
  for (const auto& [label, text] : cases) {
    const auto target = data_.File(std::string("linked-") + label + ".xml");
    WriteWholeFile(target, text);
    // This removes the link left by the previous round and not its target; in the first round
    // there is nothing to remove and the call does no harm.
    std::filesystem::remove(File());
    std::filesystem::create_symlink(target, File());
    {
      auto setting = Make();
      ASSERT_EQ(setting->SetAudioVolume(7), S_OK);
    }
    // Saving by renaming a new file into place would replace the link with a regular file, which
    // this check would notice.
    EXPECT_TRUE(std::filesystem::is_symlink(File())) << label;
    EXPECT_EQ(ReadWholeFile(target), text) << label;
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".bad")) << label;
  }
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"the file is a symbolic link"), 2);
}

TEST_F(PlayerSettingTest, CreationNeedsADataFolder) {
  ComPtr<IJovPlayerSetting> setting;
  // A missing product and an empty data folder both give E_FAIL, because there is no place for the
  // file. A null result address is told apart as E_POINTER.
  EXPECT_EQ(CreatePlayerSetting(setting.ReleaseAndGetAddressOf(), log_.Get(), nullptr), E_FAIL);
  product_->dataFolder.clear();
  EXPECT_EQ(CreatePlayerSetting(setting.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), E_FAIL);
  EXPECT_FALSE(setting);
  EXPECT_EQ(CreatePlayerSetting(nullptr, log_.Get(), product_.Get()), E_POINTER);
}

TEST_F(PlayerSettingTest, LoadAndSaveAreLoggedAndAFailedSaveReportsItsError) {
  auto setting = Make();
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"load setting : "), 1);
  // A directory in the file's place makes the save fail, even for root, whom file modes would not
  // stop.
  std::filesystem::create_directory(File());
  EXPECT_TRUE(FAILED(setting->Save()));
  // The save is logged even though it failed, so this entry alone does not mean that the file was
  // written.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"save setting : "), 1);
  // The setting is released only at the end of the test, so the directory and any temporary file
  // left by the failed save are cleared away before that.
  std::filesystem::remove(File().string() + ".tmp");
  std::filesystem::remove(File());
}

}  // namespace
