/*
 * Runs the browser's main frame against a Samba server on this machine and checks when the network
 * store appears. The suite shares one server, whose port reaches the program through
 * VYRA_TEST_SMB_PORT. A test first writes the share account into the settings, then starts the
 * frame, and judges the result by the message boxes, the log and the store pointers of the frame
 * and its catalog panel.
 */
#include <cstdlib>

#include "MainFrameFixture.h"
#include "platform/smb/SmbSessions.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"

namespace {

constexpr INT kFeatureNetworkShare = 2;
const wchar_t kAccessFailedText[] = L"Unable to access the shared data storage folder of the network";

class MainFrameNetworkShare : public MainFrameFixture {
 protected:
  static void SetUpTestSuite() {
    // With no server made, server_ stays null, so SetUp may use it only after the skip on its
    // first line.
    if (!BuildHasTestSettings()) return;
    server_ = new SambaServer();
    if (server_->Failure().empty()) setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
  }
  static void TearDownTestSuite() {
    // Sessions are closed while their server still runs; deleting a null server_ does nothing.
    smb_sessions::CloseAll();
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_SMB_PORT");
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    MainFrameFixture::SetUp();
    // A session left by an earlier test could let a wrong password pass, so each test begins with
    // none.
    smb_sessions::CloseAll();
    product_->browserFeatures.insert(kFeatureNetworkShare);
  }

  // Must run before Start, since the account is checked while the frame starts.
  void ShareSettings(const wchar_t* userName, const std::string& password) {
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetNetworkShareEnable(1);
    EXPECT_EQ(settings.SetNetworkShareAccount(L"//127.0.0.1/share", userName, platform::Utf8ToWide(password).c_str()),
              S_OK);
    // Keeps the empty-library prompt away, so the wrong-password test can expect exactly one box.
    settings.SetCheckNoCatalog(0);
  }

  bool AccessMessageShown() const {
    for (const auto& request : boxes_.Requests())
      if (request.text == kAccessFailedText) return true;
    return false;
  }

  static SambaServer* server_;
};

SambaServer* MainFrameNetworkShare::server_ = nullptr;

TEST_F(MainFrameNetworkShare, AWrongPasswordShowsTheAccessMessageAndLeavesTheNetworkOut) {
  ShareSettings(L"nobody", "not the password");
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, kAccessFailedText);
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[0].style & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(frame->NetworkStore(), nullptr);
  EXPECT_EQ(frame->CatalogPanel()->NetworkStore(), nullptr);
  EXPECT_TRUE(log_->Mentions(L"password : xxxxxx"));
  EXPECT_FALSE(log_->Mentions(L"not the password"));
  Close(frame);
}

TEST_F(MainFrameNetworkShare, TheRightPasswordGivesTheNetworkGroup) {
  ShareSettings(L"nobody", SambaServer::Password());
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(AccessMessageShown());
  EXPECT_NE(frame->NetworkStore(), nullptr);
  EXPECT_NE(frame->CatalogPanel()->NetworkStore(), nullptr);
  Close(frame);
}

TEST_F(MainFrameNetworkShare, NoUserNameSkipsTheCheck) {
  ShareSettings(L"", "");
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(AccessMessageShown());
  // The spelling matches the logged text and must stay as it is.
  EXPECT_TRUE(log_->Mentions(L"no username. maybe access free shared folder, or alreday connected?"));
  EXPECT_NE(frame->NetworkStore(), nullptr);
  Close(frame);
}

}  // namespace
