// The information tab over the browser's comment service: the button only
// with the service, the comment stored and the page rebuilt on OK, nothing
// stored on Cancel, and no comment text in the log.

#include <gtest/gtest.h>

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "ClipDoubles.h"
#include "FakeClipServices.h"
#include "JovFilePlayer/content/clipinfo/CClipInfoView.h"
#include "JovFilePlayer/content/infotab/CTabClipInfo.h"
#include "JovFilePlayer/dialogs/input/CDlgCommentEdit.h"
#include "PlayerTestClips.h"
#include "RecordingServerApi.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/player/CSovBrwApi.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
using platform::ComPtr;
using platform::QueryAs;

namespace {

// Must match the page's markup character for character. It does not escape value, so callers pass
// text that is already escaped, such as &#39; for an apostrophe.
std::string Row(const std::string& label, const std::string& value) {
  return "<tr><td width=\"180\">" + label + "<td style=\"word-break: break-all;\">" + value + "</tr>";
}

class TabClipInfoTest : public ::testing::Test {
 protected:
  TabClipInfoTest() : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))) {
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    EXPECT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    source_->recordStartTime = SYSTEMTIME{2026, 3, 3, 4, 5, 6, 7, 0};
  }

  // The server decides whether the comment button shows, so each test picks its own. The size of
  // 320 x 400 is what the geometry checks count from. A failed ASSERT here leaves only Open, not
  // the calling test.
  void Open(IServerApi* server) {
    tab_.Initialize(log_.Get(), product_.Get(), settings_.Get(), server, nullptr);
    tab_.resize(320, 400);
    tab_.show();
    tab_.OnInitialUpdate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab_));
    tab_.SetClipInfo(source_, player_.Get());
  }

  // Runs "Enter comments" with the dialog answered by the script.
  std::wstring EnterComments(const QString& typed, bool accept) {
    std::wstring shown;
    // The script runs while the dialog is open. The cast is unchecked, so the button may open no
    // other kind of dialog here.
    ScriptedModalRunner runner(5s, [&](QDialog& dialog) {
      auto& comment = static_cast<CDlgCommentEdit&>(dialog);
      // Read before the text is replaced, so the caller learns what the dialog was opened with.
      shown = comment.Edit().toPlainText().toStdWString();
      comment.Edit().setPlainText(typed);
      if (accept)
        dialog.accept();
      else
        dialog.reject();
    });
    platform::ui::ModalRunner* const usual = services_->modal;
    services_->modal = &runner;
    // The dialog must run to its end within click(): shown is returned right afterwards, and the
    // runner is a local that the services may not point to once this method returns.
    tab_.EnterCommentsButton()->click();
    services_->modal = usual;
    return shown;
  }

  // Searches every recorded line at every level for a plain substring, so the text passed in must
  // not be a word that ordinary messages use.
  void ExpectNoCommentLogged(const std::wstring& text) {
    for (const auto& line : log_->Lines())
      EXPECT_EQ(line.text.find(text), std::wstring::npos) << "the clinical comment stays out of the log";
  }

  TemporaryFolder folder_;
  ScopedServices services_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  std::shared_ptr<_SOURCE_INFO> source_ = std::make_shared<_SOURCE_INFO>();
  // Declared last so that it is destroyed first, while the settings, the log and the services
  // still exist.
  CTabClipInfo tab_;
};

TEST_F(TabClipInfoTest, WithoutTheCommentServiceTheButtonIsHiddenAndTheViewReachesDown) {
  const auto server = RecordingServerApi::Create();
  Open(server.Get());
  EXPECT_FALSE(tab_.EnterCommentsButton()->isVisible());
  // QRect takes inclusive corners: in a tab of 320 x 400 the last column is 319 and the last row
  // 399, so 315 and 391 leave margins of 4 and 8 pixels.
  EXPECT_EQ(tab_.ViewFrame()->geometry(), QRect(QPoint(4, 8), QPoint(315, 391)));
  EXPECT_EQ(tab_.View()->Page().find("Comment :"), std::string::npos);
}

TEST_F(TabClipInfoTest, OkStoresTheTextAndRebuildsThePageCancelStoresNothing) {
  const auto services = FakeClipServices::Create();
  services->comment = L"Befund <alt>";
  Open(services.Get());
  ASSERT_TRUE(tab_.EnterCommentsButton()->isVisible());
  const QRect button = tab_.EnterCommentsButton()->geometry();
  EXPECT_EQ(button.right(), 319 - 4);
  EXPECT_EQ(button.bottom(), 399 - 8);
  // With a button top of 360 the frame would end at row 351, leaving the 8 rows 352 to 359 free
  // between them.
  EXPECT_EQ(tab_.ViewFrame()->geometry().bottom(), button.top() - 8 - 1);
  // The page holds the comment as escaped HTML, so its angle brackets show as text and do not act
  // as a tag.
  EXPECT_NE(tab_.View()->Page().find("Befund &lt;alt&gt;"), std::string::npos);
  SaveScreenshot(tab_, "before");

  // The dialog opens with the raw stored comment, not the escaped form on the page.
  EXPECT_EQ(EnterComments(QStringLiteral("Patient O'Neil: stabil"), false), L"Befund <alt>");
  EXPECT_TRUE(services->stored.empty()) << "Cancel stores nothing";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"cancel edit clip commnet"), 1);

  // The old comment is offered again, which shows that the cancelled text was not kept anywhere
  // the dialog reads from.
  EXPECT_EQ(EnterComments(QStringLiteral("Patient O'Neil: stabil"), true), L"Befund <alt>");
  ASSERT_EQ(services->stored, std::vector<std::wstring>{L"Patient O'Neil: stabil"});
  EXPECT_NE(tab_.View()->Page().find("Patient O&#39;Neil: stabil"), std::string::npos) << "the page was rebuilt";
  // Page() returns markup with the apostrophe escaped, while toPlainText() gives the text as the
  // user reads it.
  EXPECT_NE(tab_.View()->toPlainText().indexOf(QStringLiteral("Patient O'Neil: stabil")), -1);
  // The log carries only the length: 7 + 1 + 7 + 1 + 6 = 22, spaces included.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"clip commnet update : 22 characters"), 1);
  ExpectNoCommentLogged(L"O'Neil");
  ExpectNoCommentLogged(L"Befund");

  // Confirming without a change still stores the text.
  EnterComments(QStringLiteral("Patient O'Neil: stabil"), true);
  EXPECT_EQ(services->stored.size(), 2U);
}

// Runs the same path with the server from CSovBrwApi::Init in place of the fake, so the result can
// be read from the clip record itself.
TEST_F(TabClipInfoTest, TheBrowsersServerStoresTheCommentInTheClipRecord) {
  product_->playerFeatures.insert(48);
  auto browserSettings =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, [] { return MonitorList{}; });
  const ComPtr<IYolClipInfo> record = MakePlayerClip(L"/rec/case.hdx");
  // Set before Open, so the first page already shows it.
  ASSERT_EQ(QueryAs<IYolClipAdditionalInfo>(record.Get())->SetComment(L"before"), S_OK);
  const auto owner = RecordingClipOwner::Create();
  ComPtr<IServerApi> api;
  ASSERT_EQ(CSovBrwApi::Init(api.ReleaseAndGetAddressOf(), browserSettings, log_.Get(), product_.Get(),
                             HideClipFaces(record, {}, owner.Get()).Get()),
            S_OK);
  Open(api.Get());
  ASSERT_TRUE(tab_.EnterCommentsButton()->isVisible());
  EXPECT_NE(tab_.View()->Page().find(Row("Comment :", "before")), std::string::npos);

  EXPECT_EQ(EnterComments(QStringLiteral("Gallenblase 'entfernt'"), true), L"before");
  // Wrapping the result in std::wstring makes this a comparison of text.
  EXPECT_EQ(std::wstring(QueryAs<IYolClipAdditionalInfo>(record.Get())->GetComment()), L"Gallenblase 'entfernt'");
  EXPECT_NE(tab_.View()->Page().find(Row("Comment :", "Gallenblase &#39;entfernt&#39;")), std::string::npos);
  ExpectNoCommentLogged(L"Gallenblase");
  ExpectNoCommentLogged(L"before");

  // After a cancel the record must still hold the text from the last OK, not the first one.
  EnterComments(QStringLiteral("discarded"), false);
  EXPECT_EQ(std::wstring(QueryAs<IYolClipAdditionalInfo>(record.Get())->GetComment()), L"Gallenblase 'entfernt'");
}

}  // namespace
