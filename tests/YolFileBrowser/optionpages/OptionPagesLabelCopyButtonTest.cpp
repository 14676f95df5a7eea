/*
 * Checks the option pages for labels, file copying and the toolbar buttons, together with the test
 * for an installed live player. Each page works on a copy of the settings: controls and the colour
 * picker change the page, and OnApply writes the result back. The button page also depends on the
 * product's features and on a function telling whether the live player is installed, which
 * together decide which boxes are shown. Colour choices are answered from a script that has to be
 * filled before the picker opens.
 */
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "OptionPageControls.h"
#include "SettingsFixture.h"
#include "YolFileBrowser/optionpages/CPropFileCopy.h"
#include "YolFileBrowser/optionpages/CPropLabel.h"
#include "YolFileBrowser/optionpages/CPropTargetButton.h"
#include "YolFileBrowser/optionpages/IsLivePlayerInstalled.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/win/Registry.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedPickers.h"

namespace {

constexpr INT kLiveFeature = 13;
constexpr INT kDvdVideoFeature = 12;
// The control ids of the button page's check boxes, which are also their object names. The order
// here is not the order on the page, where delete follows copy directly.
constexpr UINT kPlayer = 1223, kCopy = 1224, kConvert = 1225, kDelete = 1202, kDvdVideo = 1214, kLive = 1215;

class OptionPagesLabelCopyButtonTest : public SettingsFixture {
 protected:
  void SetUp() override {
    // There are no player settings in these tests; the pages here are built on the browser
    // settings alone.
    setting_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    setting_->Load();
    services_->colours = &pickers_;
  }

  // The installed check is passed in as a function, so most tests can choose its answer without
  // preparing the registry or a program file.
  std::unique_ptr<CPropTargetButton> ButtonPage(bool liveInstalled) {
    return std::make_unique<CPropTargetButton>(product_.Get(), setting_, [liveInstalled] { return liveInstalled; });
  }

  // The ids of the shown boxes from top to bottom; fails unless they stand
  // in one column at the first box's place, equally spaced without gaps.
  static std::vector<UINT> StackedBoxes(QWidget& page) {
    std::vector<QCheckBox*> shown;
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
      // A widget counts as visible only once its window is shown, so the page must be shown before
      // this is called.
      if (box->isVisible()) shown.push_back(box);
    }
    // Sorting by the vertical position makes the result follow the layout, whatever order
    // findChildren returns.
    std::ranges::sort(shown, {}, [](QCheckBox* box) { return box->y(); });
    std::vector<UINT> ids;
    const auto& player = ControlById<QCheckBox>(page, kPlayer);
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i]->x(), player.x());
      if (i > 0) {
        // Every step is compared with the first one. A hidden box that still took up its place
        // would make one step larger than the others and fail here.
        EXPECT_EQ(shown[i]->y() - shown[i - 1]->y(), shown[1]->y() - shown[0]->y());
      }
      ids.push_back(shown[i]->objectName().toUInt());
    }
    return ids;
  }

  // Writes the installation key. An empty program name leaves that value out altogether, which is
  // a different case from storing an empty one. Calling it again replaces the values written
  // before.
  void RegisterLivePlayer(const std::wstring& folder, const std::wstring& program) {
    platform::RegistryKey key;
    // An assertion in a helper leaves only the helper, so the calling test goes on after a failure
    // here.
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                            L"Software\\Halden\\Sorvand Live Player\\Installation", key),
              S_OK);
    EXPECT_EQ(key.SetString(L"InstallPath", folder), S_OK);
    if (!program.empty()) {
      EXPECT_EQ(key.SetString(L"AppFileName", program), S_OK);
    }
  }

  std::shared_ptr<CBrowserSetting> setting_;
  ScopedServices services_;
  ScriptedPickers pickers_;
  TemporaryFolder liveFolder_;
};

TEST_F(OptionPagesLabelCopyButtonTest, TheLabelPageShowsTheLabelsAndHidesTheNetworkNoteWithoutANetworkStore) {
  // Label numbers count from 0, so 2 is the third label, shown in control 1054. The title controls
  // are not numbered in one run: the first is 1048, the third to fifth are 1054 to 1056.
  setting_->SetLabelTitle(2, L"Review");
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network);
    CPropLabel page(setting_, network);
    page.show();
    if (network) SaveScreenshot(page);
    EXPECT_EQ(ControlById<QLabel>(page, 1167).isVisible(), network);
    EXPECT_EQ(ControlById<QLineEdit>(page, 1048).text(), "Label 1");
    EXPECT_EQ(ControlById<QLineEdit>(page, 1054).text(), "Review");
    EXPECT_EQ(ControlById<QLineEdit>(page, 1056).text(), "Label 5");
  }
}

TEST_F(OptionPagesLabelCopyButtonTest, ASwatchIsPaintedInItsLabelsColour) {
  setting_->SetLabelColor(3, 0x00336699);  // red 0x99, green 0x66, blue 0x33
  CPropLabel page(setting_, false);
  page.show();
  const QImage picture = page.grab().toImage();
  // The geometry is relative to the swatch's parent, so this point fits the picture of the page as
  // long as the swatch sits directly on it.
  const QPoint centre = ControlById<QLabel>(page, 1020).geometry().center();
  EXPECT_EQ(picture.pixelColor(centre), QColor(0x99, 0x66, 0x33));
}

TEST_F(OptionPagesLabelCopyButtonTest, AChosenColourAndTitlesReachTheSettingsOnlyOnOk) {
  const COLORREF before = setting_->GetLabelColor(1);
  // The answer must be waiting before the click, because the click opens the picker at once.
  pickers_.AnswerColour(0x00123456);
  CPropLabel page(setting_, false);
  page.show();
  QTest::mouseClick(&ControlById<QLabel>(page, 1018), Qt::LeftButton);
  // An empty title is a valid choice and has to be stored as empty, not replaced by the default
  // "Label 1".
  ControlById<QLineEdit>(page, 1048).setText("");
  ControlById<QLineEdit>(page, 1055).setText("Follow-up");

  ASSERT_EQ(pickers_.Requests().size(), 1u);
  EXPECT_EQ(pickers_.Requests()[0].kind, "colour");
  EXPECT_EQ(page.LabelColor(1), 0x00123456u);
  // Between the choice and OnApply the two differ: the page has the new colour and the settings
  // still have the old one.
  EXPECT_EQ(setting_->GetLabelColor(1), before);
  EXPECT_STREQ(setting_->GetLabelTitle(3), L"Label 4");

  page.OnApply();
  EXPECT_EQ(setting_->GetLabelColor(1), 0x00123456u);
  EXPECT_STREQ(setting_->GetLabelTitle(0), L"");
  EXPECT_STREQ(setting_->GetLabelTitle(3), L"Follow-up");
}

TEST_F(OptionPagesLabelCopyButtonTest, ACancelledColourChoiceOrSheetLeavesTheColour) {
  const COLORREF before = setting_->GetLabelColor(4);
  {
    // The answers are used in order: the first choice is cancelled and leaves the page's colour,
    // the second sets white on the page.
    pickers_.AnswerColour(std::nullopt);
    pickers_.AnswerColour(0x00FFFFFF);
    CPropLabel page(setting_, false);
    page.show();
    page.ChooseLabelColor(4);
    EXPECT_EQ(page.LabelColor(4), before);
    page.ChooseLabelColor(4);
    EXPECT_EQ(page.LabelColor(4), 0x00FFFFFFu);
    // The sheet is cancelled: the page goes without OnApply.
  }
  EXPECT_EQ(setting_->GetLabelColor(4), before);
  // A new page reads its colours from the settings, so it would show white if the dropped page had
  // written anything.
  CPropLabel again(setting_, false);
  EXPECT_EQ(again.LabelColor(4), before);
}

TEST_F(OptionPagesLabelCopyButtonTest, TheCopyPageShowsAndStoresItsChoices) {
  // Both values are set away from what the test later stores, so each of the checks after OnApply
  // needs a real change.
  setting_->SetCopyCreateClipFolder(0);
  setting_->SetCopyAlreadyExistsAction(2);
  CPropFileCopy page(setting_);
  page.show();
  SaveScreenshot(page);
  EXPECT_TRUE(ControlById<QCheckBox>(page, 1286).isChecked());
  EXPECT_FALSE(ControlById<QCheckBox>(page, 1017).isChecked());
  // The buttons 1287, 1288 and 1289 stand for the actions 0, 1 and 2.
  EXPECT_TRUE(ControlById<QRadioButton>(page, 1289).isChecked());

  ControlById<QCheckBox>(page, 1286).setChecked(false);
  ControlById<QCheckBox>(page, 1017).setChecked(true);
  ControlById<QRadioButton>(page, 1288).setChecked(true);
  page.OnApply();
  EXPECT_EQ(setting_->GetCopyCreateDateRootFolder(), 0);
  EXPECT_EQ(setting_->GetCopyCreateClipFolder(), 1);
  EXPECT_EQ(setting_->GetCopyAlreadyExistsAction(), 1);
}

// The copy manager fails every copy for an action it does not know, so an
// unknown stored action shows and stores the default one.
TEST_F(OptionPagesLabelCopyButtonTest, AnUnknownSameNameActionIsShownAndStoredAsTheDefault) {
  // The values lie on both sides of the known range 0 to 2, with 3 just past its end.
  for (const INT stored : {5, -1, 3}) {
    SCOPED_TRACE(stored);
    setting_->SetCopyAlreadyExistsAction(stored);
    CPropFileCopy page(setting_);
    page.show();
    EXPECT_TRUE(ControlById<QRadioButton>(page, 1287).isChecked());
    page.OnApply();
    EXPECT_EQ(setting_->GetCopyAlreadyExistsAction(), 0);
  }
}

TEST_F(OptionPagesLabelCopyButtonTest, WithoutTheLiveFeatureOnlyPlayerCopyAndDeleteAreStackedAndLiveStoresZero) {
  setting_->SetLiveButtonEnable(1);
  // The live player is reported as installed, so the missing feature alone has to keep the box
  // away.
  auto page = ButtonPage(true);
  page->show();
  SaveScreenshot(*page);
  EXPECT_EQ(StackedBoxes(*page), (std::vector<UINT>{kPlayer, kCopy, kDelete}));
  EXPECT_TRUE(ControlById<QCheckBox>(*page, kPlayer).isChecked());
  EXPECT_FALSE(ControlById<QCheckBox>(*page, kDelete).isChecked());

  page->OnApply();
  // The feature is added before reading, so the 0 cannot be put down to the feature being absent.
  product_->browserFeatures.insert(kLiveFeature);
  EXPECT_EQ(setting_->GetLiveButtonEnable(), 0);
}

TEST_F(OptionPagesLabelCopyButtonTest, TheLiveBoxIsFourthOnlyWhenTheLivePlayerIsInstalled) {
  product_->browserFeatures.insert(kLiveFeature);
  // The feature is present in both rounds, which leaves the installed check as the one difference.
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    auto page = ButtonPage(installed);
    page->show();
    const std::vector<UINT> expected =
        installed ? std::vector<UINT>{kPlayer, kCopy, kDelete, kLive} : std::vector<UINT>{kPlayer, kCopy, kDelete};
    EXPECT_EQ(StackedBoxes(*page), expected);
  }
}

TEST_F(OptionPagesLabelCopyButtonTest, HiddenConvertAndDvdVideoKeepTheirValuesThroughOk) {
  // Even with its feature present, the DVD video box stays hidden.
  product_->browserFeatures.insert(kDvdVideoFeature);
  // Both values are tried, because a page that always stored the same one would pass with just one
  // of them.
  for (const INT value : {0, 1}) {
    SCOPED_TRACE(value);
    setting_->SetConvertButtonEnable(value);
    setting_->SetDvdVideoButtonEnable(value);
    auto page = ButtonPage(false);
    page->show();
    EXPECT_FALSE(ControlById<QCheckBox>(*page, kConvert).isVisible());
    EXPECT_FALSE(ControlById<QCheckBox>(*page, kDvdVideo).isVisible());
    page->OnApply();
    EXPECT_EQ(setting_->GetConvertButtonEnable(), value);
    EXPECT_EQ(setting_->GetDvdVideoButtonEnable(), value);
  }
}

TEST_F(OptionPagesLabelCopyButtonTest, TheButtonPageStoresTheShownChecks) {
  product_->browserFeatures.insert(kLiveFeature);
  auto page = ButtonPage(true);
  page->show();
  ControlById<QCheckBox>(*page, kPlayer).setChecked(false);
  ControlById<QCheckBox>(*page, kDelete).setChecked(true);
  ControlById<QCheckBox>(*page, kLive).setChecked(false);
  page->OnApply();
  EXPECT_EQ(setting_->GetCutToolButtonEnable(), 0);
  // The copy box was not touched, so OnApply stores it as it was loaded, checked.
  EXPECT_EQ(setting_->GetCopyButtonEnable(), 1);
  EXPECT_EQ(setting_->GetDeleteButtonEnable(), 1);
  EXPECT_EQ(setting_->GetLiveButtonEnable(), 0);
}

TEST_F(OptionPagesLabelCopyButtonTest, TheLivePlayerCountsAsInstalledOnlyWhenItsProgramExists) {
  const std::wstring folder = platform::Utf8ToWide(liveFolder_.Path().string());
  // The steps add one condition at a time: no key, a key naming a file that does not exist, the
  // file itself, and last a key naming another, absent file.
  EXPECT_FALSE(IsLivePlayerInstalled());
  RegisterLivePlayer(folder, L"LivePlayer");
  EXPECT_FALSE(IsLivePlayerInstalled());
  std::ofstream(liveFolder_.File("LivePlayer")) << "program";
  EXPECT_TRUE(IsLivePlayerInstalled());
  RegisterLivePlayer(folder, L"Gone");
  EXPECT_FALSE(IsLivePlayerInstalled());
}

TEST_F(OptionPagesLabelCopyButtonTest, AKeyWithoutTheProgramNameIsNoInstallation) {
  std::ofstream(liveFolder_.File("LivePlayer")) << "program";
  // The install path is itself an existing file, so a check that looked at the path alone would
  // wrongly succeed. The missing program name has to decide.
  RegisterLivePlayer(platform::Utf8ToWide(liveFolder_.File("LivePlayer").string()), L"");
  EXPECT_FALSE(IsLivePlayerInstalled());
}

TEST_F(OptionPagesLabelCopyButtonTest, AnInstalledLivePlayerFromTheRegistryShowsTheLiveBoxFourth) {
  product_->browserFeatures.insert(kLiveFeature);
  std::ofstream(liveFolder_.File("LivePlayer")) << "program";
  RegisterLivePlayer(platform::Utf8ToWide(liveFolder_.Path().string()), L"LivePlayer");
  // Passes the real check instead of a prepared answer, covering the way from the registry and the
  // program file to the box on the page.
  CPropTargetButton page(product_.Get(), setting_, IsLivePlayerInstalled);
  page.show();
  EXPECT_EQ(StackedBoxes(page), (std::vector<UINT>{kPlayer, kCopy, kDelete, kLive}));
}

}  // namespace
