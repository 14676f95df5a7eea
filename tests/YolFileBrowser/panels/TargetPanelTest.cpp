// The clip operation panel: which buttons it shows (settings, product
// feature and the live player's registry entry), their enabled state, what
// clicks and drops post, the user-defined buttons from ".cbx" files and the
// live player's start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QTest>

#include "SettingsFixture.h"
#include "YolFileBrowser/panels/CTargetPanel.h"
#include "YolFileBrowser/presetpanel/CDropTargetButton.h"
#include "YolFileBrowser/presetpanel/CLogoButton.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/shellbase/BitmapResources.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Registry.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// Inserted by the constructor for every test; the live button test erases and restores it case by
// case.
constexpr INT kLiveFeature = 13;
// Lies below the registry branch that the live button test deletes before each case, so values of
// one case cannot reach the next.
constexpr const wchar_t* kLiveKey = L"Software\\Halden\\Sorvand Live Player\\Installation";
// Writes its arguments one a line and renames the file only when it is complete, so a test that
// waits for "marker" never reads half of it.
constexpr const char* kMarkerScript =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "printf '%s\\n' \"$@\" > \"$dir/marker.tmp\" && mv \"$dir/marker.tmp\" \"$dir/marker\"\n";

// Tests put their files, registry values and first settings in place and then call MakePanel,
// because the panel takes them in while it is built. Later changes need UpdateButtonVisibility or
// UpdateControlStates to show.
class TargetPanelTest : public SettingsFixture {
 protected:
  TargetPanelTest() {
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    // Built-in pictures of 160 x 100: buttons of 80 x 50.
    previousLoader_ = SetBitmapResourceLoader([](UINT) {
      QPixmap picture(160, 100);
      picture.fill(QColor(90, 120, 160));
      return picture;
    });
    product_->browserFeatures.insert(kLiveFeature);
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
  }
  ~TargetPanelTest() override {
    // Deletes the panel with its host while settings_, log_ and contentLog_ still exist, and
    // before the loader is put back.
    delete host_;
    SetBitmapResourceLoader(previousLoader_);
  }

  // Takes a full path, unlike WritePicture, and returns it so that a test can remove the file
  // later. The mode decides whether a program can be started or a definition file is accepted.
  std::filesystem::path WriteFile(const std::filesystem::path& path, const std::string& text, unsigned mode) {
    std::filesystem::create_directories(path.parent_path());
    WriteWholeFile(path, text);
    chmod(path.c_str(), mode);
    return path;
  }
  void WritePicture(const std::string& name, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 160, 40));
    // QImage::save does not create folders, so a name such as "art/button.png" needs its folder
    // first.
    std::filesystem::create_directories(program_.File(name).parent_path());
    ASSERT_TRUE(picture.save(QString::fromStdString(program_.File(name).string())));
  }
  // Registers the live player as folder and file name.
  static void RegisterLivePlayer(const std::wstring& folder, const std::wstring& file) {
    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, kLiveKey, key), S_OK);
    ASSERT_EQ(key.SetString(L"InstallPath", folder), S_OK);
    ASSERT_EQ(key.SetString(L"AppFileName", file), S_OK);
  }
  std::wstring ProgramFolderText() const { return platform::Utf8ToWide(program_.Path().string()); }

  CTargetPanel* MakePanel(int height = 700) {
    // Removes the earlier host together with its panel, so pointers to old buttons must not be
    // used after a second call.
    delete host_;
    host_ = new QWidget();
    host_->resize(200, height);
    panel_ = new CTargetPanel(settings_, log_.Get(), program_.Path());
    EXPECT_TRUE(panel_->Create(host_, 101, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT, 333));
    // Only the height is set; the width is the one the panel chose for itself in Create.
    panel_->resize(panel_->width(), height);
    host_->show();
    Settle();
    return panel_;
  }
  void Settle() {
    // Handling one event can post another, for example a click that posts to the content window,
    // so the queue is run three times.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  }
  // False both for a button that does not exist and for one that is hidden. isVisibleTo asks about
  // the state inside the panel, whether or not the host is on the screen.
  bool Shown(UINT id) const {
    CDropTargetButton* button = panel_->OperationButton(id);
    return button && button->isVisibleTo(panel_);
  }
  // Counts one message only, so other messages in the log do not disturb the check.
  size_t Posted(UINT message) const {
    return static_cast<size_t>(std::count_if(contentLog_.begin(), contentLog_.end(),
                                             [message](const RecordedMessage& m) { return m.message == message; }));
  }

  // Declared first and so destroyed last: the folder stays until the other members that may use
  // its files are gone.
  TemporaryFolder program_;
  ScopedServices services_;
  BitmapResourceLoader previousLoader_;
  std::shared_ptr<CBrowserSetting> settings_;
  QWidget* host_ = nullptr;
  CTargetPanel* panel_ = nullptr;
  // Has to come before content_, which is initialised from it and records into it.
  std::vector<RecordedMessage> contentLog_;
  MessageRecorder content_{contentLog_};
};

}  // namespace

TEST_F(TargetPanelTest, TheLiveButtonNeedsAnInstalledExecutableAndTheFeature) {
  WriteFile(program_.File("live/live.sh"), kMarkerScript, 0755);
  WriteFile(program_.File("live/readme.txt"), "text", 0644);
  const std::wstring liveFolder = ProgramFolderText() + L"/live";
  // The first case has everything that is needed; each of the next four spoils one thing, and the
  // last has no registry entry at all. The relative folder names a program that does exist, so
  // only the form of the path can rule it out.
  const struct {
    const char* name;
    std::wstring folder;
    std::wstring file;
    bool feature;
    bool shown;
  } cases[] = {
      {"installed", liveFolder, L"live.sh", true, true},
      {"feature off", liveFolder, L"live.sh", false, false},
      {"program missing", liveFolder, L"gone.sh", true, false},
      {"not executable", liveFolder, L"readme.txt", true, false},
      {"relative folder", L"live", L"live.sh", true, false},
      {"not registered", L"", L"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)platform::DeleteRegistryTree(platform::RegistryRoot::LocalMachine, L"Software\\Halden");
    // An empty folder stands for "no entry": the key deleted just before stays absent.
    if (!c.folder.empty()) RegisterLivePlayer(c.folder, c.file);
    if (c.feature) {
      product_->browserFeatures.insert(kLiveFeature);
    } else {
      product_->browserFeatures.erase(kLiveFeature);
    }
    MakePanel();
    // The path and the button are separate results. With the feature off the path is still found
    // and only the button stays away. The names are compared as std::string, so the text counts
    // and not the pointer.
    EXPECT_EQ(Shown(kTargetButtonLive), c.shown);
    EXPECT_EQ(panel_->LivePlayerPath().empty(),
              c.name != std::string("installed") && c.name != std::string("feature off"));
  }
}

TEST_F(TargetPanelTest, DefaultSettingsShowPlayerAndCopyAndTheOptionsChangeThat) {
  MakePanel();
  for (UINT id : {kTargetButtonPlayer, kTargetButtonCopy}) EXPECT_TRUE(Shown(id)) << id;
  for (UINT id : {kTargetButtonConvert, kTargetButtonDelete, kTargetButtonDvdVideo, kTargetButtonLive})
    EXPECT_FALSE(Shown(id)) << id;
  EXPECT_EQ(panel_->OperationButton(kTargetButtonPlayer)->toolTip(), QStringLiteral("Open the clip in the player"));
  EXPECT_EQ(panel_->OperationButton(kTargetButtonLive)->toolTip(), QStringLiteral("Starts the live player"));

  settings_->SetDeleteButtonEnable(1);
  settings_->SetCopyButtonEnable(0);
  // Changing a setting does not move anything by itself; this call reads the settings again and
  // lays the panel out.
  panel_->UpdateButtonVisibility();
  Settle();
  EXPECT_TRUE(Shown(kTargetButtonDelete)) << "shown as soon as the options dialog closes";
  EXPECT_FALSE(Shown(kTargetButtonCopy));
  // Shows that the new button was given a place below the player and not merely made visible.
  EXPECT_GT(panel_->OperationButton(kTargetButtonDelete)->y(), panel_->OperationButton(kTargetButtonPlayer)->y());
}

TEST_F(TargetPanelTest, ButtonsAreEnabledByTheContentWindowsSelection) {
  MakePanel();
  panel_->UpdateControlStates();
  for (UINT id : {kTargetButtonPlayer, kTargetButtonCopy, kTargetButtonDelete})
    EXPECT_FALSE(panel_->OperationButton(id)->isEnabled()) << "no content window yet: " << id;

  TargetButtonState selection;
  // The function holds selection by reference, so the changes below reach the panel at the next
  // UpdateControlStates without another SetContent.
  panel_->SetContent({content_.Handle(), [&selection] { return selection; }});
  selection.hasFocusedClip = true;
  selection.mayCopy = true;
  panel_->UpdateControlStates();
  EXPECT_TRUE(panel_->OperationButton(kTargetButtonPlayer)->isEnabled());
  EXPECT_TRUE(panel_->OperationButton(kTargetButtonCopy)->isEnabled());
  EXPECT_FALSE(panel_->OperationButton(kTargetButtonDelete)->isEnabled());
  EXPECT_FALSE(panel_->OperationButton(kTargetButtonDvdVideo)->isEnabled()) << "hidden, so never enabled";

  // Starts again from the default state, so the player and copy buttons must lose what the first
  // selection gave them.
  selection = TargetButtonState{};
  selection.mayDelete = true;
  panel_->UpdateControlStates();
  EXPECT_FALSE(panel_->OperationButton(kTargetButtonPlayer)->isEnabled());
  EXPECT_FALSE(panel_->OperationButton(kTargetButtonCopy)->isEnabled());
  EXPECT_TRUE(panel_->OperationButton(kTargetButtonDelete)->isEnabled());
}

TEST_F(TargetPanelTest, ClicksAndDropsPostTheOperationToTheContentWindow) {
  MakePanel();
  panel_->OperationButton(kTargetButtonCopy)->click();
  Settle();
  EXPECT_TRUE(contentLog_.empty()) << "nothing is posted before the content window is known";

  panel_->SetContent({content_.Handle(), [] { return TargetButtonState{}; }});
  const struct {
    UINT button;
    UINT message;
  } cases[] = {{kTargetButtonPlayer, 41000},
               {kTargetButtonCopy, 40975},
               {kTargetButtonConvert, 40976},
               {kTargetButtonDelete, 40984},
               {kTargetButtonDvdVideo, 40995}};
  for (const auto& c : cases) {
    contentLog_.clear();
    // The command is given to the panel directly, because convert, delete and DVD-Video are hidden
    // under the default settings and click() would do nothing on a disabled button.
    panel_->OnCommand(c.button);
    Settle();
    ASSERT_EQ(contentLog_.size(), 1u) << c.button;
    EXPECT_EQ(contentLog_[0].message, c.message);
    EXPECT_EQ(contentLog_[0].wParam, 0u);
  }

  contentLog_.clear();
  // The message goes to the button, not the panel, so the whole way is covered: button, panel,
  // content window. Sending is immediate, but the panel posts the operation on, which is why
  // Settle follows.
  platform::ui::SendMessage(platform::ui::HandleOf(panel_->OperationButton(kTargetButtonCopy)),
                            WM_CLIPS_DROPPED_ON_BUTTON, 0, 0);
  Settle();
  EXPECT_EQ(Posted(40975), 1u) << "clips dropped on the copy button copy like a click";
  EXPECT_FALSE(panel_->acceptDrops()) << "the panel's background refuses drops";
  EXPECT_FALSE(panel_->OperationButton(kTargetButtonLive)->acceptDrops()) << "so does the live button";
  EXPECT_TRUE(panel_->OperationButton(kTargetButtonPlayer)->acceptDrops());
}

TEST_F(TargetPanelTest, CustomButtonsComeFromTheFilesInNameOrderEachBoundToItsDefinition) {
  WritePicture("art/button.png", QSize(30, 20));
  // Written before a.cbx, so the order in which the files were made differs from the name order
  // that is expected.
  WriteFile(program_.File("b.cbx"),
            "<customButton><button><title>b1</title><normalImage>art/button.png</normalImage></button>"
            "<button><title>b2</title><comment>Second of b</comment></button></customButton>",
            0644);
  WriteFile(program_.File("a.cbx"),
            "<customButton><button><title>a1</title></button><button><title>a2</title></button></customButton>", 0644);
  WriteFile(program_.File("planted.cbx"), "<customButton><button><title>planted</title></button></customButton>", 0666);
  MakePanel();
  const auto& buttons = panel_->CustomButtons();
  // Fatal, because the loop below reads titles, which has exactly four entries.
  ASSERT_EQ(buttons.size(), 4u) << "the group-writable file is refused";
  const char* titles[] = {"a1", "a2", "b1", "b2"};
  for (size_t n = 0; n < buttons.size(); ++n) {
    // Object names count up from 5632 over all files together, so b2, the fourth button, is 5635.
    EXPECT_EQ(buttons[n].button->objectName(), QString::number(5632 + n));
    ASSERT_NE(buttons[n].caption, nullptr);
    EXPECT_EQ(buttons[n].caption->text(), QString::fromUtf8(titles[n]));
  }
  // A user's picture is shown at its full 30 x 20, while the fixture's built-in pictures of 160 x
  // 100 give buttons of half that size.
  EXPECT_EQ(buttons[2].button->size(), QSize(30, 20)) << "a relative picture is found in the program folder";
  EXPECT_EQ(buttons[3].button->toolTip(), QStringLiteral("Second of b")) << "the comment is the tooltip";
  EXPECT_TRUE(buttons[2].button->toolTip().isEmpty());
  EXPECT_EQ(buttons[0].button->size(), QSize(0, 0)) << "without a picture the button cannot be seen";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"planted.cbx"), 1);
}

TEST_F(TargetPanelTest, PicturesOutsideTheProgramFolderAreNotRead) {
  TemporaryFolder elsewhere;
  QImage picture(QSize(30, 20), QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture is a valid one, so a button without size can only mean that it was not read.
  ASSERT_TRUE(picture.save(QString::fromStdString(elsewhere.File("outside.png").string())));
  WriteFile(program_.File("x.cbx"),
            "<customButton><button><normalImage>" + elsewhere.File("outside.png").string() +
                "</normalImage></button></customButton>",
            0644);
  MakePanel();
  // The definition itself is kept; only its picture is left out.
  ASSERT_EQ(panel_->CustomButtons().size(), 1u);
  EXPECT_EQ(panel_->CustomButtons()[0].button->size(), QSize(0, 0));
}

TEST_F(TargetPanelTest, BeyondAHundredDefinitionsEveryButtonStillRunsItsOwnTarget) {
  WriteFile(program_.File("tools/marker.sh"), kMarkerScript, 0755);
  std::string text = "<customButton>";
  // All buttons run the same script and differ only in their option, so the marker's text tells
  // which definition was started.
  for (int n = 0; n < 102; ++n) {
    text += "<button><title>t" + std::to_string(n) + "</title><targetPath>tools/marker.sh</targetPath>" +
            "<targetOption>button " + std::to_string(n) + "</targetOption></button>";
  }
  WriteFile(program_.File("many.cbx"), text + "</customButton>", 0644);
  MakePanel();
  ASSERT_EQ(panel_->CustomButtons().size(), 102u);
  // The 102nd button has the number a 2nd button's caption had in the old
  // numbering: names are unique and each click is bound to its definition.
  EXPECT_EQ(panel_->findChildren<QWidget*>(QStringLiteral("5733")).size(), 1);
  // The button has no picture and thus no visible area, but click() does not need one.
  panel_->CustomButtons()[101].button->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return std::filesystem::exists(program_.File("tools/marker")); }, kWaitCapMs));
  // The option "button 101" is split at its space and arrives as two arguments, hence two lines.
  EXPECT_EQ(ReadWholeFile(program_.File("tools/marker")), "button\n101\n");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is removed";
}

TEST_F(TargetPanelTest, TheLiveButtonStartsTheProgramAndLogsAFailureAsAnError) {
  const std::filesystem::path live = WriteFile(program_.File("live/live.sh"), kMarkerScript, 0755);
  RegisterLivePlayer(ProgramFolderText() + L"/live", L"live.sh");
  MakePanel();
  ASSERT_TRUE(Shown(kTargetButtonLive));
  panel_->OperationButton(kTargetButtonLive)->click();
  EXPECT_TRUE(QTest::qWaitFor([this] { return std::filesystem::exists(program_.File("live/marker")); }, kWaitCapMs));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"ShellExecuteEx() failed"), 0);

  // The path found before stays; the program is gone when it is started.
  std::filesystem::remove(live);
  panel_->UpdateButtonVisibility();
  // The handler is called directly, so the start is attempted whatever state the button is in. The
  // error count going from 0 to 1 belongs to this attempt alone.
  panel_->OnBnClickedButtonLive();
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"ShellExecuteEx() failed"), 1);
}

TEST_F(TargetPanelTest, UpperButtonsJoinTheTopStackAndLowerOnesSitAboveTheFoot) {
  WritePicture("art/b.png", QSize(60, 30));
  QImage logo(QSize(120, 60), QImage::Format_RGB32);
  logo.fill(QColor(250, 250, 250));
  // The logo is found as logo.png in the program folder and must be there before MakePanel.
  ASSERT_TRUE(logo.save(QString::fromStdString(program_.File("logo.png").string())));
  // The lower button is defined first and the layout words differ in case. The list keeps the
  // order of definition, so buttons[0] is the lower one although it sits furthest down.
  WriteFile(program_.File("layout.cbx"),
            "<customButton>"
            "<button><layout>lower</layout><normalImage>art/b.png</normalImage><title>low</title></button>"
            "<button><layout>UPPER</layout><normalImage>art/b.png</normalImage><title>up</title></button>"
            "<button><topOffset>7</topOffset><normalImage>art/b.png</normalImage></button>"
            "</customButton>",
            0644);
  MakePanel(700);
  SaveScreenshot(*panel_);
  const auto& buttons = panel_->CustomButtons();
  ASSERT_EQ(buttons.size(), 3u);
  CDropTargetButton* copy = panel_->OperationButton(kTargetButtonCopy);
  EXPECT_GT(buttons[1].button->y(), copy->y() + copy->height()) << "upper: under the built-in buttons";
  EXPECT_GT(buttons[1].caption->y(), buttons[1].button->y());
  EXPECT_LT(buttons[0].button->y() + buttons[0].button->height(), panel_->LogoButton()->y()) << "lower: above the logo";
  EXPECT_GT(buttons[0].button->y(), buttons[1].caption->y());
  // The picture is 60 wide, so (width - 60) / 2 leaves the same room on both sides. The offset of
  // 7 is used unchanged because the scale is 1.0.
  EXPECT_EQ(buttons[2].button->pos(), QPoint((panel_->width() - 60) / 2, 7)) << "at its offset, centred";
  for (const auto& button : buttons) EXPECT_TRUE(button.button->isVisibleTo(panel_));
}

class TargetPanelHeightTest : public TargetPanelTest, public testing::WithParamInterface<int> {};

TEST_P(TargetPanelHeightTest, AShortPanelDropsTheFootBeforeTheTopStack) {
  RegisterLivePlayer(ProgramFolderText() + L"/live", L"live.sh");
  WriteFile(program_.File("live/live.sh"), kMarkerScript, 0755);
  QImage logo(QSize(120, 60), QImage::Format_RGB32);
  logo.fill(QColor(250, 250, 250));
  ASSERT_TRUE(logo.save(QString::fromStdString(program_.File("logo.png").string())));
  // Adds a third button to the top stack, which leaves less room for the foot.
  settings_->SetDeleteButtonEnable(1);

  MakePanel(GetParam());
  SaveScreenshot(*panel_);
  // The logo button exists even when it is hidden, so a missing file would show up here and not
  // pass as a logo dropped for lack of room.
  ASSERT_NE(panel_->LogoButton(), nullptr);
  EXPECT_TRUE(Shown(kTargetButtonPlayer));
  // At 600 both stacks fit; at 260 the foot is given up while the player stays.
  if (GetParam() >= 600) {
    for (UINT id : {kTargetButtonCopy, kTargetButtonDelete, kTargetButtonLive}) EXPECT_TRUE(Shown(id)) << id;
    EXPECT_TRUE(panel_->LogoButton()->isVisibleTo(panel_));
    EXPECT_GT(panel_->LogoButton()->y(), panel_->OperationButton(kTargetButtonLive)->y()) << "the logo is lowest";
  } else {
    EXPECT_FALSE(Shown(kTargetButtonLive)) << "the foot goes before it would cover the top stack";
    EXPECT_FALSE(panel_->LogoButton()->isVisibleTo(panel_));
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, TargetPanelHeightTest, testing::Values(600, 260));

TEST_F(TargetPanelTest, WithoutPictureResourcesTheButtonsAreDrawnAtTheirSize) {
  // Comes before MakePanel, so that the buttons are built without a picture and have to bring
  // their own size of 80 x 50.
  SetBitmapResourceLoader({});
  MakePanel(500);
  SaveScreenshot(*panel_);
  for (UINT id : {kTargetButtonPlayer, kTargetButtonCopy, kTargetButtonConvert, kTargetButtonDelete,
                  kTargetButtonDvdVideo, kTargetButtonLive})
    EXPECT_EQ(panel_->OperationButton(id)->size(), QSize(80, 50)) << id;
  // UpdateControlStates is not called first: without a content window it would disable the button,
  // and both pictures would then show the same state.
  const QImage normal = panel_->OperationButton(kTargetButtonPlayer)->grab().toImage();
  panel_->OperationButton(kTargetButtonPlayer)->setEnabled(false);
  EXPECT_NE(panel_->OperationButton(kTargetButtonPlayer)->grab().toImage(), normal)
      << "a disabled button looks different";
}
