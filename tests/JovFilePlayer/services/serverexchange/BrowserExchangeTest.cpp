// The exchange against the browser's own server interface over a real clip
// record, in the order the frame runs it: creation, open, close, end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ClipFakes.h"
#include "FakeExporter.h"
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"
#include "PlayerTestClips.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/player/CSovBrwApi.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

using platform::ComPtr;
using platform::QueryAs;
using Level = RecordingLogWriter::Level;

namespace {

// lstat looks at the entry itself and does not follow a link. A missing entry gives 0, which fails
// every comparison made with it here.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

std::string TextOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins the real browser interface and real settings to fake managers, with one shared log and
// call list, so one test can check both sides of each transfer.
class BrowserExchangeTest : public SettingsFixture {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    browserSettings_->Load();
    product_->tempFolder = platform::Utf8ToWide((data_.Path() / "tmp").string());
    EXPECT_EQ(CreatePlayerSetting(playerSettings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    // Both transfers need their setting switched on; otherwise the helper would skip them and the
    // exchange would not run.
    ASSERT_EQ(playerSettings_->SetServerSaveInOut(1), S_OK);
    ASSERT_EQ(playerSettings_->SetServerSaveUserMark(1), S_OK);
    // This one marker is what the download carries down and what the final count expects back.
    ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(clip_.Get())->Add(nullptr, 2, 500), S_OK);
    ASSERT_EQ(
        CSovBrwApi::Init(api_.ReleaseAndGetAddressOf(), browserSettings_, log_.Get(), product_.Get(), clip_.Get()),
        S_OK);
  }

  std::vector<std::wstring> ServerLines() const {
    std::vector<std::wstring> lines;
    for (const auto& line : log_->Lines()) {
      // "CSovBrwApi::" has 12 characters, so the name is cut from there up to the bracket. In
      // "CSovBrwApi::UploadInout(" the bracket is at 23, which leaves the 11 characters of
      // UploadInout.
      if (line.text.starts_with(L"CSovBrwApi::Download") || line.text.starts_with(L"CSovBrwApi::Upload"))
        lines.push_back(line.text.substr(12, line.text.find(L'(') - 12));
    }
    return lines;
  }

  std::shared_ptr<CBrowserSetting> browserSettings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
  ComPtr<IJovPlayerSetting> playerSettings_;
  ComPtr<IYolClipInfo> clip_ = MakePlayerClip(L"/rec/Müller.hdx");
  ComPtr<IServerApi> api_;
  // Declared before the three managers that are built from it; they all append to it, which makes
  // the order between them visible.
  CallList calls_;
  std::shared_ptr<RecordingInOutManager> inOut_ = std::make_shared<RecordingInOutManager>(calls_);
  ComPtr<RecordingMarkerManager> markers_ = RecordingMarkerManager::Create(calls_);
  std::shared_ptr<RecordingMaskPresetManager> masks_ = std::make_shared<RecordingMaskPresetManager>(calls_);
  JovExporterList exporters_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

}  // namespace

TEST_F(BrowserExchangeTest, ACycleOfTheFrameExchangesPrivateFilesInOrder) {
  FakeExporter::Faces shares;
  // The exporter is willing to share its settings, so an empty call list later means that the
  // browser had none to give.
  shares.shareSetting = true;
  const auto sharing =
      FakeExporter::Create(L"sharing", platform::MakeGuid("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"), shares);
  exporters_.emplace_back(sharing.Get());
  auto helper = std::make_unique<CServerSerializeHelper>(log_.Get(), api_.Get(), playerSettings_.Get(), product_.Get(),
                                                         masks_, exporters_);
  // Creation: the browser has no mask presets or exporter settings to give.
  EXPECT_EQ(helper->LoadMaskPresetFromWebApi(), S_OK);
  EXPECT_EQ(helper->LoadExporterSettingFromWebApi(), S_OK);
  EXPECT_TRUE(sharing->calls.empty());

  // Open: the user markers come down in a private file of a private folder.
  helper->SetClip(inOut_, markers_.Get());
  // The checks run inside the load call because the file is removed before that call returns. The
  // callback also keeps the text, which the fake manager writes out again for the upload.
  markers_->onLoadFile = [this](const std::wstring& path) {
    const std::filesystem::path file = platform::WideToUtf8(path);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    // The file lies two levels down, in a dated folder within the folder for its kind; both levels
    // must be closed to other users.
    EXPECT_EQ(ModeOf(file.parent_path().parent_path()), 0700u);
    markers_->fileText = TextOf(file);
  };
  EXPECT_EQ(helper->LoadUserMarkerFromServerApi(), S_OK);
  EXPECT_NE(markers_->fileText.find("sov5client"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data_.Path() / "tmp" / "Plon6_UserMarker")) << "cleaned up";

  // Close: the in/out points and user markers go back up.
  const std::filesystem::path inOutCopy = data_.Path() / "inout.xml";
  // Fetched straight from the interface, to give the fake in/out manager a real document to save.
  // This is why DownloadInout appears among the server lines although the helper did not ask for
  // it.
  ASSERT_EQ(api_->DownloadInout(platform::Utf8ToWide(inOutCopy.string()).c_str()), S_OK);
  inOut_->fileText = TextOf(inOutCopy);
  // The clip's markers are removed before the upload, so a count of 1 afterwards proves that the
  // uploaded file restored them.
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(clip_.Get())->Clear(), S_OK);
  EXPECT_EQ(helper->SaveInoutToServerApi(), S_OK);
  EXPECT_EQ(helper->SaveUserMarkerToServerApi(), S_OK);
  EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(clip_.Get())->GetCount(), 1u) << "the markers came back";
  helper->ReleaseClip();

  // End: the browser takes no mask presets or exporter settings.
  EXPECT_EQ(helper->SaveMaskPresetToWebApi(), S_OK);
  EXPECT_EQ(helper->SaveExporterSettingToWebApi(), S_FALSE);
  // Destroyed before the final checks, so that anything done on destruction also shows in the
  // calls and in the temporary folder.
  helper.reset();

  EXPECT_EQ(calls_,
            (CallList{L"Marker.LoadUserMarkerFile", L"InOut.Save", L"Marker.SaveUserMarkerFile", L"MaskPreset.Save"}));
  EXPECT_EQ(ServerLines(),
            (std::vector<std::wstring>{L"DownloadUserMarker", L"DownloadInout", L"UploadInout", L"UploadUserMarker"}));
  EXPECT_TRUE(std::filesystem::is_empty(data_.Path() / "tmp"));
  EXPECT_TRUE(boxes_.Requests().empty());
}
