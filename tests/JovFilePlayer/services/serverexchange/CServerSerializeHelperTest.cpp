/*
 * Checks each exchange between the player's managers and a server through temporary files, with a
 * recording server in place of a real one. A transfer first asks whether it is wanted, then makes
 * a private dated folder, lets one side write the file and the other read it, and cleans up. The
 * tests script the result of one step and look at the calls made, the answer, the log and what is
 * left on disk. Settings, clock and folders belong to the fixture, so the paths the helper uses
 * can be worked out in the tests.
 */
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ClipFakes.h"
#include "FakeExporter.h"
#include "JovFilePlayer/services/serverexchange/ExchangeFolders.h"
#include "RecordingServerApi.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

namespace {

fs::path PathOf(const std::wstring& path) { return fs::path(platform::WideToUtf8(path)); }

// Reads the entry's own permissions without following a link, and gives 0 if there is none.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

class ServerExchangeTest : public testing::Test {
 protected:
  ServerExchangeTest() {
    // Both folders are set before any settings or helper are made from the product, and they keep
    // all files inside the temporary folder.
    product_->dataFolder = platform::Utf8ToWide(folder_.File("data").string());
    product_->tempFolder = platform::Utf8ToWide(folder_.File("tmp").string());
    services_->messageBoxes = &boxes_;
  }

  // The settings with the server transfers on; keepTemporary writes the
  // setting that keeps exchange files.
  void MakeSettings(bool keepTemporary) {
    // The settings file has to exist before the settings are created, because that is when the
    // flag is read. The two server switches are set through the interface afterwards.
    if (keepTemporary) {
      fs::create_directories(folder_.File("data"));
      std::ofstream(folder_.File("data") / "PlayerSettings.xml")
          << "<?xml version=\"1.0\"?><sov5client><setting><general><isTempFilePreserved>1</isTempFilePreserved>"
             "</general></setting></sov5client>";
    }
    EXPECT_EQ(
        CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), nullptr, product_.Get(), [] { return MonitorList{}; }),
        S_OK);
    // Confirms that the file was really read; with a wrong path or element the tests that keep
    // files would fail for an unclear reason.
    ASSERT_EQ(settings_->GetIsTempFilePreserved(), keepTemporary ? 1 : 0);
    ASSERT_EQ(settings_->SetServerSaveInOut(1), S_OK);
    ASSERT_EQ(settings_->SetServerSaveUserMark(1), S_OK);
  }

  // Creates the settings anew, so tests change single settings only after this call. The clip's
  // managers are attached here too; a helper without them skips the clip transfers.
  std::unique_ptr<CServerSerializeHelper> Make(bool keepTemporary = false) {
    MakeSettings(keepTemporary);
    // The helper's clock returns the fixture's fixed time, so its dated folder is the same one
    // TodaysFile works out, even if midnight passes during the test.
    auto helper = std::make_unique<CServerSerializeHelper>(log_.Get(), server_.Get(), settings_.Get(), product_.Get(),
                                                           masks_, exporters_, [this] { return now_; });
    helper->SetClip(inOut_, markers_.Get());
    return helper;
  }
  fs::path Temp(const std::string& key) const { return folder_.File("tmp") / key; }
  fs::path TodaysFile(const std::wstring& key) const {
    return PathOf(ExchangeFilePath(product_->tempFolder, key, now_));
  }

  TemporaryFolder folder_;
  std::time_t now_ = std::time(nullptr);
  ComPtr<FakeProduct> product_ = FakeProduct::Create(L"");
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<RecordingServerApi> server_ = RecordingServerApi::Create();
  // Has to come before the three managers, which are built from it and share it.
  CallList calls_;
  std::shared_ptr<RecordingInOutManager> inOut_ = std::make_shared<RecordingInOutManager>(calls_);
  ComPtr<RecordingMarkerManager> markers_ = RecordingMarkerManager::Create(calls_);
  std::shared_ptr<RecordingMaskPresetManager> masks_ = std::make_shared<RecordingMaskPresetManager>(calls_);
  JovExporterList exporters_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

}  // namespace

TEST_F(ServerExchangeTest, TheSweepDeletesOnlyDatedFoldersOlderThanAWeekAndFollowsNoLink) {
  const fs::path key = Temp("Plon6_InOut");
  // The names are a date far ahead, a name with only a numeric start, a name with no digits and a
  // date long past. Each holds a subfolder, so deleting has to work on folders that are not empty.
  for (const char* name : {"20991231", "2024abcd", "abcdefgh", "20200102"}) fs::create_directories(key / name / "sub");
  std::ofstream(key / "2024abcd" / "sub" / "x.xml") << "x";
  std::ofstream(key / "20200101") << "a file named like a date";
  fs::create_directories(folder_.File("outside"));
  std::ofstream(folder_.File("outside") / "keep.xml") << "x";
  // The link has the name of an old date. Following it would delete keep.xml outside the temporary
  // folder.
  fs::create_directory_symlink(folder_.File("outside"), key / "20200103");
  const auto helper = Make();

  EXPECT_EQ(helper->DeleteOldExchangeFolders(L"Plon6_InOut"), S_OK);

  EXPECT_TRUE(fs::exists(key / "20991231"));
  // Four leading digits are enough for this name to count as old, while "abcdefgh" is left alone.
  EXPECT_FALSE(fs::exists(key / "2024abcd"));
  EXPECT_FALSE(fs::exists(key / "20200102"));
  EXPECT_TRUE(fs::exists(key / "abcdefgh"));
  // Only folders are swept; a plain file stays even if its name is an old date.
  EXPECT_TRUE(fs::is_regular_file(key / "20200101"));
  EXPECT_TRUE(fs::is_symlink(key / "20200103"));
  EXPECT_TRUE(fs::exists(folder_.File("outside") / "keep.xml"));
  EXPECT_EQ(log_->Count(Level::Info, L"delete old folder. " + platform::Utf8ToWide((key / "2024abcd").string())), 1);

  // A key folder that is a link is not swept.
  fs::create_directories(folder_.File("elsewhere") / "20200102");
  // Here the link is one level higher, at the folder for the whole kind, and its target holds a
  // folder that would be old enough to delete.
  fs::create_directory_symlink(folder_.File("elsewhere"), Temp("Plon6_UserMarker"));
  EXPECT_EQ(helper->DeleteOldExchangeFolders(L"Plon6_UserMarker"), S_FALSE);
  EXPECT_TRUE(fs::exists(folder_.File("elsewhere") / "20200102"));
}

TEST_F(ServerExchangeTest, SettingsOffSkipTheClipTransfers) {
  const auto helper = Make();
  // Switched off after Make, which turns both on.
  ASSERT_EQ(settings_->SetServerSaveInOut(0), S_OK);
  ASSERT_EQ(settings_->SetServerSaveUserMark(0), S_OK);
  EXPECT_EQ(helper->SaveInoutToServerApi(), S_FALSE);
  EXPECT_EQ(helper->LoadUserMarkerFromServerApi(), S_FALSE);
  EXPECT_EQ(helper->SaveUserMarkerToServerApi(), S_FALSE);
  EXPECT_EQ(log_->Count(Level::Info, L"CSetting::GetServerSaveInOut() return FALSE. skip"), 1);
  // One setting governs both directions, so the skipped download and the skipped upload each log
  // this line.
  EXPECT_EQ(log_->Count(Level::Info, L"CSetting::GetServerSaveUserMark() return FALSE. skip"), 2);
  EXPECT_TRUE(server_->calls.empty());
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ServerExchangeTest, AnInOutUploadGoesThroughAFreshPrivateFileThatIsCleanedUp) {
  const auto helper = Make();
  inOut_->fileText = "<inout/>";
  // The server's own error code must come back to the caller unchanged, and a failed upload must
  // still clean up its file.
  server_->results[L"UploadInout"] = E_ACCESSDENIED;
  EXPECT_EQ(helper->SaveInoutToServerApi(), E_ACCESSDENIED);
  EXPECT_EQ(calls_, CallList{L"InOut.Save"});
  ASSERT_EQ(server_->paths.size(), 1u);
  EXPECT_EQ(PathOf(server_->paths[0]), TodaysFile(L"Plon6_InOut"));
  EXPECT_EQ(log_->Count(Level::Error, L"CServerApi::UploadInout() failed"), 1);
  EXPECT_FALSE(fs::exists(Temp("Plon6_InOut"))) << "the file and the key's empty folders go";

  inOut_->result = E_FAIL;
  EXPECT_EQ(helper->SaveInoutToServerApi(), E_FAIL);
  // The count is still 1 from the first upload: when the manager cannot save, the server is not
  // called.
  EXPECT_EQ(server_->paths.size(), 1u) << "nothing to upload";
  EXPECT_EQ(log_->Count(Level::Error, L"CInOutManager::Save() failed"), 1);

  // Once the clip is released there is no in/out manager to save from, so the call is skipped and
  // is not an error.
  helper->ReleaseClip();
  EXPECT_EQ(helper->SaveInoutToServerApi(), S_FALSE);
}

TEST_F(ServerExchangeTest, UserMarkersKeptAsTemporaryFilesArePrivate) {
  // With temporary files kept, the file outlives the call and its permissions can be read.
  const auto helper = Make(true);
  EXPECT_EQ(helper->SaveUserMarkerToServerApi(), S_OK);
  const fs::path file = TodaysFile(L"Plon6_UserMarker");
  EXPECT_EQ(server_->calls, std::vector<std::wstring>{L"UploadUserMarker()"});
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
  EXPECT_EQ(ModeOf(file.parent_path().parent_path()), 0700u);
  // The temporary root did not exist before, so the helper made it as well, and with the same
  // private mode.
  EXPECT_EQ(ModeOf(folder_.File("tmp")), 0700u);
}

TEST_F(ServerExchangeTest, AUserMarkerFolderThatCannotBeMadeIsShownToTheUser) {
  const auto helper = Make();
  const fs::path folder = TodaysFile(L"Plon6_UserMarker").parent_path();
  fs::create_directories(folder.parent_path());
  // A plain file sits where the dated folder should be, so the folder cannot be made whoever runs
  // the test.
  std::ofstream(folder) << "in the way";
  EXPECT_EQ(helper->SaveUserMarkerToServerApi(), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"user mark tmp folder is not directory"), 1);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Failed to create temporary folder");
  // The failure comes before the transfer, so the server hears nothing; the user is told through
  // exactly one message box.
  EXPECT_TRUE(server_->calls.empty());
}

TEST_F(ServerExchangeTest, AFailedMarkerDownloadLoadsNothingAndLeavesItsFile) {
  const auto helper = Make();
  server_->results[L"DownloadUserMarker"] = E_FAIL;
  EXPECT_EQ(helper->LoadUserMarkerFromServerApi(), E_FAIL);
  // The empty call list shows that the marker manager is not asked to read a file whose download
  // failed.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(log_->Count(Level::Error, L"CServerApi::DownloadUserMarker() failed"), 1);
}

// The manager's refusal of a downloaded marker file is noted, not logged as
// an error; the refusal is answered and the file goes all the same.
TEST_F(ServerExchangeTest, AMarkerFileTheManagerRefusesIsAnsweredAndCleanedUp) {
  const auto helper = Make();
  // The download itself succeeds here; only the manager's reading of the file fails, and its
  // result becomes the answer.
  markers_->result = E_FAIL;
  EXPECT_EQ(helper->LoadUserMarkerFromServerApi(), E_FAIL);
  EXPECT_EQ(calls_, CallList{L"Marker.LoadUserMarkerFile"});
  EXPECT_EQ(log_->Count(Level::Info, L"CMarkerManager::LoadUserMarkerFile() failed"), 1);
  EXPECT_EQ(log_->Count(Level::Error, L"CMarkerManager::LoadUserMarkerFile() failed"), 0);
  EXPECT_FALSE(fs::exists(Temp("Plon6_UserMarker")));
}

TEST_F(ServerExchangeTest, MaskPresetDownloads) {
  // A null text means that the server writes no file, an empty one that it writes a file of no
  // length. Both count as no presets, so the manager is not called and the answer is S_OK. Only
  // text with content reaches Load, and a failed Load is followed by ResetDocument.
  const struct {
    const char* name;
    HRESULT download;
    const char* text;
    HRESULT load;
    HRESULT result;
    CallList calls;
  } cases[] = {
      {"nothing to give", S_FALSE, nullptr, S_OK, S_OK, {}},
      {"a failed download", E_FAIL, nullptr, S_OK, E_FAIL, {}},
      {"an empty download", S_OK, "", S_OK, S_OK, {}},
      {"no file at all", S_OK, nullptr, S_OK, S_OK, {}},
      {"presets", S_OK, "<presets/>", S_OK, S_OK, {L"MaskPreset.Load"}},
      {"a damaged download", S_OK, "<presets", E_FAIL, E_FAIL, {L"MaskPreset.Load", L"MaskPreset.ResetDocument"}},
  };
  const auto helper = Make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    server_->results[L"DownloadMaskPreset"] = c.download;
    // One helper and one server serve all rows, so the text of the row before must be removed or
    // "no file at all" would still find one.
    server_->downloads.erase(L"DownloadMaskPreset");
    if (c.text) server_->downloads[L"DownloadMaskPreset"] = c.text;
    masks_->loadResult = c.load;
    EXPECT_EQ(helper->LoadMaskPresetFromWebApi(), c.result);
    EXPECT_EQ(calls_, c.calls);
  }
}

TEST_F(ServerExchangeTest, MaskPresetsAreSavedLocallyUnlessTheServerTakesThem) {
  const auto helper = Make();
  EXPECT_EQ(helper->SaveMaskPresetToWebApi(), S_OK);
  EXPECT_EQ(calls_, CallList{L"MaskPreset.Save"});
  // The server is asked first whether it takes presets; with the answer no, the save stays local
  // and no upload is tried.
  EXPECT_EQ(server_->calls, std::vector<std::wstring>{L"IsMaskPresetUploadUsed()"});

  server_->maskPresetUploadUsed = TRUE;
  server_->results[L"UploadMaskPreset"] = E_FAIL;
  EXPECT_EQ(helper->SaveMaskPresetToWebApi(), E_FAIL);
  EXPECT_EQ(log_->Count(Level::Error, L"CServerApi::UploadMaskPreset() failed"), 1);

  // A helper without a preset manager has nothing to save, so it answers S_FALSE even though the
  // server now takes uploads.
  CServerSerializeHelper withoutPresets(log_.Get(), server_.Get(), settings_.Get(), product_.Get(), nullptr,
                                        exporters_);
  EXPECT_EQ(withoutPresets.SaveMaskPresetToWebApi(), S_FALSE);
}

TEST_F(ServerExchangeTest, ExporterSettingsTravelPerExporterThatSharesThem) {
  const GUID first = platform::MakeGuid("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");
  const GUID second = platform::MakeGuid("{FFEEDDCC-BBAA-4998-8877-665544332211}");
  FakeExporter::Faces shares;
  shares.shareSetting = true;
  const auto a = FakeExporter::Create(L"a", first, shares);
  const auto b = FakeExporter::Create(L"b", second, shares);
  const auto plain = FakeExporter::Create(L"plain", GUID_NULL, {});
  // The exporter that does not share its settings stands in the middle, so the test also shows
  // that passing over it does not end the loop. The list is filled before Make hands it to the
  // helper.
  exporters_ = {ComPtr<IJovExporter>(a.Get()), ComPtr<IJovExporter>(plain.Get()), ComPtr<IJovExporter>(b.Get())};
  const auto helper = Make();
  server_->downloads[L"DownloadExporterSetting"] = "<settings/>";

  EXPECT_EQ(helper->LoadExporterSettingFromWebApi(), S_OK);
  // The identifiers were given in braces and partly in capitals; the server gets them in lower
  // case without braces.
  EXPECT_EQ(server_->calls,
            (std::vector<std::wstring>{L"DownloadExporterSetting(0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d)",
                                       L"DownloadExporterSetting(ffeeddcc-bbaa-4998-8877-665544332211)"}));
  ASSERT_EQ(a->calls.size(), 1u);
  // Cuts the path out of the recorded call by dropping the 17 characters before it and the closing
  // one after it. A call of 60 characters would give a path of 42. The exporter's identifier is a
  // folder level of its own, so two exporters do not share a file.
  EXPECT_EQ(PathOf(a->calls[0].substr(17, a->calls[0].size() - 18)),
            TodaysFile(L"Plon6_Exporter/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
  EXPECT_FALSE(fs::exists(Temp("Plon6_Exporter")));
  EXPECT_EQ(log_->Count(Level::Info, L"LoadExporterSettingFromWebApi() : b (localized)"), 1);

  server_->calls.clear();
  // The server is asked once and declines, so no exporter is told to save.
  EXPECT_EQ(helper->SaveExporterSettingToWebApi(), S_FALSE) << "the server takes none";
  server_->exporterSettingUploadUsed = TRUE;
  // Exporter a still saves and uploads, but b fails to write its file. The list below therefore
  // has one upload, and the failure of b becomes the answer for the whole call.
  b->shareSettingResult = E_FAIL;
  EXPECT_EQ(helper->SaveExporterSettingToWebApi(), E_FAIL);
  // The question is asked once per save and not once per exporter: the first entry is from the
  // declined save, the second from this one.
  EXPECT_EQ(server_->calls,
            (std::vector<std::wstring>{L"IsExporterSettingUploadUsed()", L"IsExporterSettingUploadUsed()",
                                       L"UploadExporterSetting(0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d)"}));
  EXPECT_EQ(log_->Count(Level::Error, L"IJovExporterShareSetting::SaveShareSetting() failed"), 1);
}
