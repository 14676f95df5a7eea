/*
 * Tests the network page: how its switch controls the share fields, how browsing fills the folder,
 * and what OnApply writes. SetUp builds a browser setting without a player setting and routes file
 * pickers to scripted answers. A test stores its starting values, calls Show to create page_, and
 * only then looks up controls. The setting is read back to tell what is merely displayed from what
 * is stored.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "SettingsFixture.h"
#include "YolFileBrowser/optionpages/CPropNetwork.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedPickers.h"

namespace {

class OptionPagesNetworkTest : public SettingsFixture {
 protected:
  void SetUp() override {
    setting_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    setting_->Load();
    services_->files = &pickers_;
  }

  // Show must have run first, because page_ is null until then. A missing id throws and so fails
  // the test with the id in the message.
  template <typename Control>
  Control& ControlOf(UINT id) {
    auto* control = page_->findChild<Control*>(QString::number(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
  }

  void Show() {
    page_ = std::make_unique<CPropNetwork>(setting_);
    page_->show();
  }

  // Reads the folder from the setting, not from the page, so an edit that has not been applied
  // does not show up here.
  std::wstring StoredFolder() const {
    std::wstring folder, userName, password;
    EXPECT_EQ(setting_->GetNetworkShareAccount(folder, userName, password), S_OK);
    return folder;
  }

  std::shared_ptr<CBrowserSetting> setting_;
  ScopedServices services_;
  ScriptedPickers pickers_;
  // Declared last and so destroyed first, while the setting and the pickers still exist.
  std::unique_ptr<CPropNetwork> page_;
};

TEST_F(OptionPagesNetworkTest, ShowsTheDefaultsWithTheShareControlsOff) {
  Show();
  SaveScreenshot(*page_);

  EXPECT_FALSE(ControlOf<QCheckBox>(1012).isChecked());
  // This box is checked by default even though it is disabled until the share switch is on.
  EXPECT_TRUE(ControlOf<QCheckBox>(1115).isChecked());
  EXPECT_TRUE(ControlOf<QLineEdit>(1162).text().isEmpty());
  for (const UINT id : {1162u, 1068u, 1115u}) EXPECT_FALSE(ControlOf<QWidget>(id).isEnabled()) << id;
  ControlOf<QCheckBox>(1012).click();
  for (const UINT id : {1162u, 1068u, 1115u}) EXPECT_TRUE(ControlOf<QWidget>(id).isEnabled()) << id;
}

TEST_F(OptionPagesNetworkTest, BrowseStartsAtTheShownFolderAndTakesThePickedOne) {
  setting_->SetNetworkShareEnable(1);
  EXPECT_EQ(setting_->SetNetworkShareAccount(L"/srv/share", L"", L""), S_OK);
  Show();
  // The first browse is cancelled and the second picks a folder. The answers are queued in click
  // order.
  pickers_.AnswerPath(std::nullopt);
  pickers_.AnswerPath(L"/srv/other");

  ControlOf<QPushButton>(1068).click();
  EXPECT_EQ(ControlOf<QLineEdit>(1162).text(), "/srv/share");
  ControlOf<QPushButton>(1068).click();

  EXPECT_EQ(ControlOf<QLineEdit>(1162).text(), "/srv/other");
  ASSERT_EQ(pickers_.Requests().size(), 2u);
  EXPECT_EQ(pickers_.Requests()[0].kind, "folder");
  EXPECT_EQ(pickers_.Requests()[0].start, L"/srv/share");
  // The picked folder is only in the edit field; without OnApply the setting keeps the old one.
  EXPECT_EQ(StoredFolder(), L"/srv/share");
}

// The page shows no user name or password, so OK must not wipe the ones the
// share was connected with.
TEST_F(OptionPagesNetworkTest, OkStoresTheSwitchesAndFolderAndKeepsTheCredentials) {
  EXPECT_EQ(setting_->SetNetworkShareAccount(L"/srv/share", L"alice", L"secret"), S_OK);
  Show();
  ControlOf<QCheckBox>(1012).click();
  ControlOf<QLineEdit>(1162).setText("/srv/new");
  // The box starts checked, so this click clears it and OnApply has to store 0.
  ControlOf<QCheckBox>(1115).click();

  page_->OnApply();

  std::wstring folder, userName, password;
  EXPECT_EQ(setting_->GetNetworkShareAccount(folder, userName, password), S_OK);
  EXPECT_EQ(folder, L"/srv/new");
  EXPECT_EQ(userName, L"alice");
  EXPECT_EQ(password, L"secret");
  EXPECT_EQ(setting_->GetNetworkShareEnable(), 1);
  EXPECT_EQ(setting_->GetNetworkShareUseClipDetect(), 0);
}

TEST_F(OptionPagesNetworkTest, APageNeverShownWritesNothing) {
  EXPECT_EQ(setting_->SetNetworkShareAccount(L"/srv/share", L"alice", L"secret"), S_OK);
  // The page is built but never shown, so its controls must not overwrite the stored folder or the
  // switch, which is still at its default of 1.
  CPropNetwork page(setting_);

  page.OnApply();

  EXPECT_EQ(StoredFolder(), L"/srv/share");
  EXPECT_EQ(setting_->GetNetworkShareUseClipDetect(), 1);
}

}  // namespace
