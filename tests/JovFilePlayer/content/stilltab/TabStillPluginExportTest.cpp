// The still tab's export through a still exporter loaded from a plug-in
// file, as the player loads them: the checked markers cross the boundary
// with the credentials of their own channel, the still file type comes
// first, a type the exporter changed is copied back, and no credential
// stays in the markers or reaches the log.

#include <QComboBox>
#include <QPushButton>
#include <filesystem>

#include "../../lists/still/StillListFixture.h"
#include "JovFilePlayer/content/stilltab/CTabStill.h"
#include "RecordedStillExport.h"
#include "common/exporters/JovExporterLoader.h"
#include "platform/text/Utf.h"
#include "support/FakeTimeLinePlayer.h"

namespace {

// Loads the plug-in once per test and keeps a pointer to the record inside it. The pointer is
// valid only while the module stays loaded, which modules_ takes care of.
class TabStillPluginExportTest : public StillListFixture {
 protected:
  // The recorder writes into parentMessages_, which is therefore declared before parent_: it is
  // constructed first and destroyed last.
  TabStillPluginExportTest() : parent_(std::make_unique<MessageRecorder>(parentMessages_)) {
    const std::filesystem::path plugin(VYRA_TEST_STILLTAB_EXPORTER);
    EXPECT_EQ(LoadJovExportersFromFolder(plugin.parent_path(), product_.Get(), log_.Get(), modules_, exporters_), S_OK);
    EXPECT_EQ(exporters_.size(), 1U);
    // EXPECT does not stop the constructor, so a failed load gets here with an empty list.
    // recorded_ then stays null and the test stops at its first assertion.
    if (!modules_.empty()) {
      // The record is a global of the plug-in and can outlive a single test, so it is put back to
      // its defaults before use.
      recorded_ = modules_[0].module->Export<RecordedStillExportFunction>(kRecordedStillExportExport)();
      *recorded_ = RecordedStillExport{};
    }
  }
  // The tab goes first and the exporters next, while the module with their code is still loaded.
  // Left to parent_, the tab would be deleted only after modules_ had been destroyed.
  ~TabStillPluginExportTest() override {
    delete tab_;
    exporters_.clear();
  }

  // Takes the tab through its start in order: Initialize, OnInitialUpdate, then the content with
  // its credentials. No accelerator and no still viewer frame are passed, as the export does
  // without them.
  void Open(CHANNEL_ACCESS_LIST access) {
    tab_ = new CTabStill(parent_.get());
    tab_->Initialize(log_.Get(), product_.Get(), settings_.Get(), std::make_shared<_JOV_USER_ROLE>(), nullptr,
                     exporters_, nullptr);
    tab_->OnInitialUpdate();
    tab_->SetContent(markers_.Get(), player_.Get(), 30000, 1001, 0, std::move(access));
  }

  std::vector<RecordedMessage> parentMessages_;
  std::unique_ptr<MessageRecorder> parent_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  JovExporterModuleList modules_;
  JovExporterList exporters_;
  RecordedStillExport* recorded_ = nullptr;
  CTabStill* tab_ = nullptr;
};

TEST_F(TabStillPluginExportTest, TheCheckedMarkersReachTheLoadedExporterWithTheirChannelsCredentials) {
  ASSERT_TRUE(recorded_);
  ASSERT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
  ASSERT_EQ(settings_->SetStillFileFormatType(3), S_OK);
  AddUserMarker(0, 10)->checked = 1;
  // The unchecked marker in the middle shifts the positions: the marker on channel 2 becomes
  // record 1. Credentials taken by record position would give it "second" instead of "third".
  AddUserMarker(1, 20);
  AddUserMarker(2, 30)->checked = 1;
  // Makes the plug-in retype the second exported marker, the one with frame 30.
  recorded_->retypeFrame = 30;
  Open({std::make_shared<CHANNEL_ACCESS_INFO>(L"first", L"pw-first"),
        std::make_shared<CHANNEL_ACCESS_INFO>(L"second", L"pw-second"),
        std::make_shared<CHANNEL_ACCESS_INFO>(L"third", L"pw-third")});
  ASSERT_EQ(tab_->ExporterCombo()->count(), 1);
  ASSERT_TRUE(tab_->ExportButton()->isEnabled());

  // The export is over when click returns, so the record can be read right away. Its marks still
  // hold the credentials, because the plug-in copied them during the call.
  tab_->ExportButton()->click();

  EXPECT_EQ(recorded_->exports, 1);
  EXPECT_EQ(recorded_->stillFileType, 3);
  EXPECT_TRUE(recorded_->ownerGiven);
  // The loop below indexes two marks, so a wrong count has to end the test here.
  ASSERT_EQ(recorded_->marks.size(), 2U);
  const struct {
    INT frame;
    const wchar_t* user;
    const wchar_t* password;
  } expected[] = {{10, L"first", L"pw-first"}, {30, L"third", L"pw-third"}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorded_->marks[i].markerFrame, expected[i].frame);
    EXPECT_STREQ(recorded_->marks[i].accessUserName, expected[i].user);
    EXPECT_STREQ(recorded_->marks[i].accessPassword, expected[i].password);
    EXPECT_NE(recorded_->marks[i].markerId, 0);
  }
  // This marker was exported too but not retyped, so its type must be unchanged.
  EXPECT_EQ(Marker(0)->markerType, JOV_MARKER_TYPE_USER);
  EXPECT_EQ(Marker(2)->markerType, JOV_MARKER_TYPE_CUSTOM) << "copied back by marker identity";
  for (INT i = 0; i < 3; ++i) EXPECT_EQ(Marker(i)->accessPassword[0], L'\0') << "the markers never hold them";
  for (const RecordingLogWriter::Line& line : log_->Lines())
    EXPECT_EQ(line.text.find(L"pw-"), std::wstring::npos) << platform::WideToUtf8(line.text);
}

}  // namespace
