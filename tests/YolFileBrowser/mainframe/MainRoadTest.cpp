// The browser driven through its windows as a user drives it: a started
// frame with the movie importer, a preset added on a folder of recordings,
// the import with its thumbnails, a search in the finder, a changed title
// that every view shows, the clip played in the player core and the
// player's options; and a preset on a share that is not mounted, reached
// with the user and password typed into the preset dialog.

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <vector>

#include "MainFrameFixture.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "YolFileBrowser/finder/CFinderFrameView.h"
#include "YolFileBrowser/mainframe/FrameCommands.h"
#include "YolFileBrowser/panels/CCatalogPanel.h"
#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "platform/smb/SmbSessions.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "support/RunProgram.h"
#include "support/SambaServer.h"
#include "support/Screenshot.h"
#include "support/TestSettings.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// Gathers what a widget is asked to paint.
class PaintedRegion final : public QObject {
 public:
  explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Two seconds of H.264 video with AAC sound, as a recorder writes them.
bool MakeRecording(const fs::path& path) {
  const ProgramResult result = RunProgram({"ffmpeg",
                                           "-nostdin",
                                           "-loglevel",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc=duration=2:size=320x240:rate=25",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=440:duration=2",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "ultrafast",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           path.string()});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.exitCode == 0;
}

// The shipped product's browser and player switches.
const std::set<INT> kShippedFeatures = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 15, 16, 17, 19};
const std::set<INT> kShippedPlayerFeatures = {0,  1,  2,  6,  8,  19, 20, 21, 23, 24, 25,
                                              26, 27, 29, 30, 37, 38, 39, 45, 46, 47};

class MainRoad : public MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    services_->modal = &dialogs_;
    product_->browserFeatures = kShippedFeatures;
    product_->playerFeatures = kShippedPlayerFeatures;
    product_->browserThumbnailFolder = platform::Utf8ToWide((data_.Path() / "Thumbnail").string());
    product_->tempFolder = platform::Utf8ToWide((data_.Path() / "tmp").string());
    fs::copy_file(VYRA_MOVIE_IMPORTER, programFolder_.Path() / "YolImMovieFile.yoli");
    fs::copy_file(VYRA_CONTENT_IMPORTER, programFolder_.Path() / "YolImHaldenContent.yoli");
    fs::create_directories(recordings_);
    for (const char* name : recordingNames_) ASSERT_TRUE(MakeRecording(recordings_ / name)) << name;
    // A user who has seen the empty library's prompt once.
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetCheckNoCatalog(0);
  }

  // Answers each dialog the frame opens with the script's step for it; the
  // player's open runs its course.
  void Answer(QDialog& dialog) {
    answered_.push_back(dialog.objectName());
    if (dialog.objectName() == QStringLiteral("405")) return;
    if (dialog.objectName() == QStringLiteral("477")) {
      FillPresetDialog(dialog);
      return;
    }
    if (auto* title = dialog.findChild<QLineEdit*>(QStringLiteral("1000")); title && newTitle_) {
      title->setText(QString::fromStdWString(*newTitle_));
      dialog.accept();
      return;
    }
    dialog.reject();
  }

  void FillPresetDialog(QDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("1146"))->setText(QStringLiteral("Orthopaedics"));
    const QString folder =
        presetFolder_.empty() ? QString::fromStdString(recordings_.string()) : QString::fromStdWString(presetFolder_);
    dialog.findChild<QLineEdit*>(QStringLiteral("1102"))->setText(folder);
    if (!presetUser_.empty()) {
      auto* user = dialog.findChild<QLineEdit*>(QStringLiteral("1270"));
      ASSERT_TRUE(user->isVisible()) << "the dialog asks for the share's user";
      user->setText(QString::fromStdWString(presetUser_));
      dialog.findChild<QLineEdit*>(QStringLiteral("1271"))->setText(QString::fromStdString(presetPassword_));
    }
    // Each importer's description is shown whole, whichever was chosen before.
    auto* importers = dialog.findChild<QComboBox*>(QStringLiteral("323"));
    auto* description = dialog.findChild<QLabel*>(QStringLiteral("1230"));
    int movie = -1;
    for (int i = importers->count() - 1; i >= 0; --i) {
      importers->setCurrentIndex(i);
      QCoreApplication::processEvents();
      presetDialogShots_.push_back(SaveScreenshot(dialog, "preset-dialog-" + std::to_string(i)));
      EXPECT_GE(description->height(), description->heightForWidth(description->width()))
          << description->text().toStdString();
      EXPECT_TRUE(dialog.rect().contains(description->geometry())) << description->text().toStdString();
      if (importers->itemText(i).contains(QStringLiteral("video"), Qt::CaseInsensitive)) movie = i;
    }
    EXPECT_GE(importers->count(), 2);
    importers->setCurrentIndex(movie);
    dialog.accept();
  }

  CCatalogPanelView* Panel(CMainFrame* frame) { return frame->CatalogPanel()->View(); }

  // Adds the preset through the preset tree's context menu, as the user does.
  void AddPreset(CMainFrame* frame) {
    QTreeWidget* tree = Panel(frame)->PresetTree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QMenu* menu = Panel(frame)->OpenContextMenu(tree, tree->topLevelItem(0), QPoint(10, 10));
    ASSERT_NE(menu, nullptr);
    auto* add = menu->findChild<QAction*>(QString::number(kCmdAddPreset));
    ASSERT_NE(add, nullptr);
    add->trigger();
    menu->close();
  }

  static size_t ClipCount(CMainFrame* frame) {
    const std::shared_ptr<CClipDoc> doc = frame->ContentWnd()->GetClipDoc();
    return doc && doc->clips ? doc->clips->size() : 0;
  }

  size_t ThumbnailFiles() const {
    size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(data_.Path() / "Thumbnail", error), end; !error && it != end;
         it.increment(error))
      if (it->is_regular_file() && it->path().extension() == ".jpg") ++count;
    return count;
  }

  static std::vector<std::wstring> Titles(CMainFrame* frame) {
    std::vector<std::wstring> titles;
    const std::shared_ptr<CClipDoc> doc = frame->ContentWnd()->GetClipDoc();
    if (doc && doc->clips)
      for (const auto& clip : *doc->clips) titles.emplace_back(clip->GetTitle() ? clip->GetTitle() : L"");
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  // Selects the first clip from the keyboard: a click on a tile may hit its
  // play mark, which plays the clip.
  static bool SelectFirstClip(CMainFrame* frame) {
    auto* view = qobject_cast<QAbstractScrollArea*>(frame->ContentWnd()->CurrentView()->GetView());
    const std::shared_ptr<CClipDoc> doc = frame->ContentWnd()->GetClipDoc();
    if (!view || !doc) return false;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    return doc->selection == std::set<INT>{0};
  }

  static void Command(CMainFrame* frame, UINT id) {
    platform::ui::SendMessage(platform::ui::HandleOf(frame->ContentWnd()), WM_COMMAND, id, 0);
    QCoreApplication::processEvents();
  }

  fs::path recordings_ = data_.Path() / "recordings";
  std::vector<const char*> recordingNames_ = {"Knee arthroscopy.mp4", "Shoulder.mp4"};
  // A folder typed into the preset dialog instead of the recordings' own,
  // with the share's user and password.
  std::wstring presetFolder_;
  std::wstring presetUser_;
  std::string presetPassword_;
  std::optional<std::wstring> newTitle_;
  std::vector<fs::path> presetDialogShots_;
  std::vector<QString> answered_;
  // The player plays on SDL's silent driver.
  ScopedVariable sound_{"SDL_AUDIODRIVER", "dummy"};
  ScriptedModalRunner dialogs_{std::chrono::milliseconds(kWaitCapMs), [this](QDialog& dialog) { Answer(dialog); }};
};

TEST_F(MainRoad, APresetOnAFolderOfRecordingsImportsThemSearchesAndRetitles) {
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  AddPreset(frame);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !presetDialogShots_.empty(); }, kWaitCapMs))
      << "the add-preset dialog opened";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ClipCount(frame) == 2; }, kWaitCapMs)) << ClipCount(frame);
  IYolCatalogInfo* selected = frame->ContentWnd()->SelectedPreset();
  ASSERT_NE(selected, nullptr);
  EXPECT_STREQ(selected->GetCatalogName(), L"Orthopaedics");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ThumbnailFiles() >= 2; }, kWaitCapMs)) << ThumbnailFiles();
  QTest::qWait(200);
  SaveScreenshot(*frame, "imported");
  Command(frame, kCmdReportView);
  QTest::qWait(200);
  SaveScreenshot(*frame, "report");

  // A title search in the finder leaves the one recording it names.
  CCatalogPanelView* panel = Panel(frame);
  panel->SearchHeader()->click();
  QCoreApplication::processEvents();
  CFinderFrameView* finder = panel->Finder();
  ASSERT_TRUE(finder->isVisible());
  auto* titleItem = finder->findChild<QWidget*>(QStringLiteral("16386"));
  ASSERT_NE(titleItem, nullptr);
  titleItem->findChild<QLineEdit*>(QStringLiteral("1186"))->setText(QStringLiteral("Knee"));
  CFinderButton& bar = *finder->ButtonBar();
  for (QPushButton* button : {&bar.SearchButton(), &bar.ClearButton(), &bar.SaveButton()}) {
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    EXPECT_TRUE(finder->rect().contains(QRect(button->mapTo(finder, QPoint(0, 0)), button->size())))
        << button->text().toStdString();
  }
  finder->ButtonBar()->SearchButton().click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ClipCount(frame) == 1; }, kWaitCapMs)) << ClipCount(frame);
  SaveScreenshot(*frame, "searched");
  EXPECT_EQ(Titles(frame), std::vector<std::wstring>{L"Knee arthroscopy"});
  finder->ButtonBar()->ClearButton().click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ClipCount(frame) == 2; }, kWaitCapMs)) << ClipCount(frame);
  panel->SearchHeader()->click();

  // A changed title reaches the document, the pane and the view.
  Command(frame, kCmdIconView);
  ASSERT_TRUE(SelectFirstClip(frame));
  newTitle_ = L"Knee, left, day two";
  auto* shown = qobject_cast<QAbstractScrollArea*>(frame->ContentWnd()->CurrentView()->GetView());
  QTest::qWait(100);
  PaintedRegion tiles(shown->viewport());
  Command(frame, kCmdTitle);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return frame->ClipPropView()->toPlainText().contains(QStringLiteral("Knee, left, day two")); },
      kWaitCapMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tiles.painted.contains(shown->viewport()->rect()); }, kWaitCapMs))
      << "the tiles are drawn again at once; drawn: " << tiles.painted.boundingRect().width() << "x"
      << tiles.painted.boundingRect().height();
  SaveScreenshot(*frame, "retitled");

  // A label set without a dialog is drawn at once too.
  PaintedRegion labelled(shown->viewport());
  Command(frame, kCmdLabel1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return labelled.painted.contains(shown->viewport()->rect()); }, kWaitCapMs))
      << "the label mark is drawn at once";

  // Every other view draws the same document's new title.
  for (const UINT view : {kCmdThumbListView, kCmdReportView, kCmdIconView}) {
    Command(frame, view);
    QTest::qWait(100);
    SaveScreenshot(*frame, "retitled-" + std::to_string(view));
  }
  EXPECT_EQ(Titles(frame), (std::vector<std::wstring>{L"Knee, left, day two", L"Shoulder"}));

  // The clip plays in the player core, which hides the browser until its
  // frame is closed.
  frame->CommandAction(kCommandOpenInPlayer)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform::ui::IsWindow(platform::ui::MainWindow()); }, kWaitCapMs));
  QWidget* player = platform::ui::WidgetOf(platform::ui::MainWindow());
  EXPECT_FALSE(frame->isVisible());
  // The timeline's time-code panel shows the clip's two seconds.
  auto* timeline = player->findChild<QWidget*>(QStringLiteral("CTimeLineWnd"));
  ASSERT_NE(timeline, nullptr);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return timeline->accessibleDescription().contains(QStringLiteral("TOTAL 00:00:02")); }, kWaitCapMs))
      << timeline->accessibleDescription().toStdString();
  EXPECT_EQ(player->windowTitle(), QStringLiteral("Knee, left, day two - Test Product"));
  SaveScreenshot(*player, "player");
  player->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, kWaitCapMs));

  // The player's options open over the browser.
  frame->CommandAction(kCommandPlayerOptions)->trigger();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return std::count(answered_.begin(), answered_.end(), QStringLiteral("PlayerOptionsSheet")) == 1; },
      kWaitCapMs));
  EXPECT_TRUE(frame->isVisible());
  Close(frame);
}

// The recordings lie on a share that nobody mounted; the user names it and
// its account in the preset dialog.
class MainRoadOnShare : public MainRoad {
 protected:
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    port_.emplace("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()));
    smb_sessions::CloseAll();
    recordings_ = fs::path(server_->WritableFolder()) / "Untersuchungen";
    recordingNames_ = {"Knee arthroscopy.mp4", "Müller 山田.mp4"};
    presetFolder_ = L"//127.0.0.1/writable/Untersuchungen";
    presetUser_ = L"nobody";
    presetPassword_ = SambaServer::Password();
    MainRoad::SetUp();
    // The product that shows the preset's own share account.
    product_->browserFeatures.insert(kCredentialsFeature);
  }
  void TearDown() override {
    MainRoad::TearDown();
    smb_sessions::CloseAll();
  }

  static constexpr INT kCredentialsFeature = 14;
  std::unique_ptr<SambaServer> server_;
  std::optional<ScopedVariable> port_;
};

TEST_F(MainRoadOnShare, APresetOnAnUnmountedShareImportsItsRecordingsWithThumbnails) {
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  AddPreset(frame);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !presetDialogShots_.empty(); }, kWaitCapMs))
      << "the add-preset dialog opened";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ClipCount(frame) == 2; }, kWaitCapMs)) << ClipCount(frame);
  EXPECT_EQ(Titles(frame), (std::vector<std::wstring>{L"Knee arthroscopy", L"Müller 山田"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ThumbnailFiles() >= 2; }, kWaitCapMs)) << ThumbnailFiles();
  EXPECT_FALSE(log_->Mentions(platform::Utf8ToWide(SambaServer::Password()))) << "the password is never logged";
  QTest::qWait(200);
  SaveScreenshot(*frame, "imported-from-share");
  Close(frame);
}

}  // namespace
