// The player and its exporters driven through their windows from the
// started browser: a recording imported through a preset, opened in the
// player, marked with IN and OUT from the timeline's buttons and exported
// with the presets that come with the installation; and the recording
// played, paused, resumed, stepped, sought, played on from a seek and shown
// full screen, with the preview's pictures checked against ffmpeg's decode.
// Each picture of the recording is one solid grey of its own, so a picture
// tells its frame number.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "MainFrameFixture.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"
#include "YolFileBrowser/mainframe/FrameCommands.h"
#include "YolFileBrowser/panels/CCatalogPanel.h"
#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/MessageLoop.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 25;
constexpr int kFrames = 60;
// The beeps start on the whole seconds after the first.
constexpr double kFirstBeep = 1.0;

// The player's timeline buttons and windows and the full-screen command.
constexpr UINT kSetInButton = 321;
constexpr UINT kSetOutButton = 322;
constexpr UINT kSaveStillButton = 335;
constexpr UINT kFullScreenCommand = 22856;
constexpr UINT kSeekBarId = 325;
constexpr UINT kPreviewId = 310;

// H.264 with B-frames and AAC at 320 x 180, in an MP4 or a transport stream
// by the extension: picture n is the grey 20 + 3n, a key picture starts
// every twelfth, and a 1 kHz beep of a tenth of a second starts at each
// whole second from the first.
bool MakeRecording(const fs::path& path) {
  const ProgramResult result =
      RunProgram({"ffmpeg",
                  "-nostdin",
                  "-loglevel",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  "nullsrc=s=320x180:r=25:d=2.4,geq=lum='20+3*N':cb=128:cr=128,format=yuv420p",
                  "-f",
                  "lavfi",
                  "-i",
                  "aevalsrc=0.8*sin(2*PI*1000*t)*gte(t\\,1)*lt(mod(t\\,1)\\,0.1):s=48000:d=2.4",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-bf",
                  "2",
                  "-x264-params",
                  "keyint=12:min-keyint=12:scenecut=0",
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-shortest",
                  path.string()});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.exitCode == 0;
}

// The mean green of each picture of the file's first video stream as
// ffmpeg converts it to RGB with exact rounding (its default conversion
// runs up to two levels dark, more than half the step between two
// frames' greys), in presentation order.
std::vector<double> PictureGreys(const fs::path& file) {
  const ProgramResult decoded = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0",
                                            "-sws_flags", "bicubic+accurate_rnd+full_chroma_int", "-vf", "scale=16:9",
                                            "-fps_mode", "passthrough", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
  constexpr size_t kPicture = 16 * 9 * 3;
  std::vector<double> greys;
  for (size_t at = 0; at + kPicture <= decoded.output.size(); at += kPicture) {
    double sum = 0;
    for (size_t i = at + 1; i < at + kPicture; i += 3) sum += static_cast<unsigned char>(decoded.output[i]);
    greys.push_back(sum / (kPicture / 3));
  }
  return greys;
}

// The source frame whose grey is nearest, or -1 when none is within half
// the step between two frames.
int FrameOfGrey(const std::vector<double>& sourceGreys, double grey) {
  int best = -1;
  double distance = 1e9;
  for (size_t k = 0; k < sourceGreys.size(); ++k)
    if (std::abs(sourceGreys[k] - grey) < distance) {
      distance = std::abs(sourceGreys[k] - grey);
      best = static_cast<int>(k);
    }
  return distance < 1.7 ? best : -1;
}

// The codecs of the file's streams, sorted.
std::vector<std::string> ProbeStreams(const fs::path& file) {
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file.string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  std::vector<std::string> streams;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) streams.push_back(line);
  std::sort(streams.begin(), streams.end());
  return streams;
}

// The shipped product's browser and player switches.
const std::set<INT> kShippedFeatures = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 15, 16, 17, 19};
const std::set<INT> kShippedPlayerFeatures = {0,  1,  2,  6,  8,  19, 20, 21, 23, 24, 25,
                                              26, 27, 29, 30, 37, 38, 39, 45, 46, 47};

class PlayerMainRoad : public MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    services_->modal = &dialogs_;
    product_->browserFeatures = kShippedFeatures;
    product_->playerFeatures = kShippedPlayerFeatures;
    product_->browserThumbnailFolder = platform::Utf8ToWide((data_.Path() / "Thumbnail").string());
    product_->tempFolder = platform::Utf8ToWide((data_.Path() / "tmp").string());
    fs::copy_file(VYRA_MOVIE_IMPORTER, programFolder_.Path() / "YolImMovieFile.yoli");
    fs::create_directories(recordings_);
    fs::create_directories(exports_);
    ASSERT_TRUE(MakeRecording(Recording()));
    ASSERT_TRUE(fs::exists(Recording()));
    sourceGreys_ = PictureGreys(Recording());
    ASSERT_EQ(sourceGreys_.size(), static_cast<size_t>(kFrames));
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetCheckNoCatalog(0);
    // A user who counts frames in the time-code panel.
    platform::ComPtr<IJovPlayerSetting> player;
    ASSERT_EQ(CreatePlayerSetting(player.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), Environment().monitors),
              S_OK);
    ASSERT_EQ(player->SetRcCounterFrame(1), S_OK);
    ASSERT_EQ(player->Save(), S_OK);
  }

  virtual fs::path Recording() const { return recordings_ / "Knee arthroscopy.mp4"; }

  void Answer(QDialog& dialog) {
    const QString name = dialog.objectName();
    // The player's open and the export's progress run their course.
    if (name == QStringLiteral("405") || name == QStringLiteral("6005")) return;
    if (name == QStringLiteral("477")) {
      FillPresetDialog(dialog);
      return;
    }
    if (name == QStringLiteral("6002")) {
      RunExport(dialog);
      dialog.reject();
      return;
    }
    dialog.reject();
  }

  void FillPresetDialog(QDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("1146"))->setText(QStringLiteral("Orthopaedics"));
    dialog.findChild<QLineEdit*>(QStringLiteral("1102"))->setText(QString::fromStdString(recordings_.string()));
    auto* importers = dialog.findChild<QComboBox*>(QStringLiteral("323"));
    for (int i = 0; i < importers->count(); ++i)
      if (importers->itemText(i).contains(QStringLiteral("video"), Qt::CaseInsensitive)) importers->setCurrentIndex(i);
    dialog.accept();
  }

  // The export dialog: the preset of the script chosen, the folder and name
  // typed, Export.
  void RunExport(QDialog& dialog) {
    auto* presets = dialog.findChild<QComboBox*>(QStringLiteral("6001"));
    ASSERT_NE(presets, nullptr);
    offeredPresets_.clear();
    for (int i = 0; i < presets->count(); ++i) offeredPresets_.push_back(presets->itemText(i));
    const int chosen = presets->findText(exportPreset_);
    ASSERT_GE(chosen, 0) << exportPreset_.toStdString() << " is offered among "
                         << QStringList(offeredPresets_.begin(), offeredPresets_.end()).join(u'|').toStdString();
    presets->setCurrentIndex(chosen);
    QCoreApplication::processEvents();
    auto* channel = dialog.findChild<QAbstractButton*>(QStringLiteral("6035"));
    ASSERT_NE(channel, nullptr);
    if (!channel->isChecked()) channel->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("6003"))->setText(QString::fromStdString(exports_.string()));
    dialog.findChild<QLineEdit*>(QStringLiteral("6005"))->setText(QString::fromStdString(exportName_));
    auto* exportButton = dialog.findChild<QPushButton*>(QString::number(IDOK));
    ASSERT_TRUE(exportButton->isEnabled()) << "a preset and a channel are chosen";
    SaveScreenshot(dialog, "export-dialog-" + exportName_);
    exportButton->click();
  }

  void AddPreset(CMainFrame* frame) {
    QTreeWidget* tree = frame->CatalogPanel()->View()->PresetTree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QMenu* menu = frame->CatalogPanel()->View()->OpenContextMenu(tree, tree->topLevelItem(0), QPoint(10, 10));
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

  // The frame started, the preset added and its one recording imported.
  CMainFrame* StartWithRecording() {
    CMainFrame* frame = Start(L"VyraBrowser");
    if (!frame) return nullptr;
    frame_ = frame;
    TheBrowserApp().SetMainWindow(frame);
    AddPreset(frame);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ClipCount(frame) == 1; }, kWaitCapMs)) << ClipCount(frame);
    return frame;
  }

  // Opens the first clip in the player; the player's frame, or null.
  QWidget* OpenInPlayer(CMainFrame* frame) {
    auto* view = qobject_cast<QAbstractScrollArea*>(frame->ContentWnd()->CurrentView()->GetView());
    if (!view) return nullptr;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    frame->CommandAction(kCommandOpenInPlayer)->trigger();
    if (!QTest::qWaitFor([&] { return platform::ui::IsWindow(platform::ui::MainWindow()); }, kWaitCapMs))
      return nullptr;
    QWidget* player = platform::ui::WidgetOf(platform::ui::MainWindow());
    player_ = player;
    timeline_ = player->findChild<QWidget*>(QStringLiteral("CTimeLineWnd"));
    if (!timeline_) return nullptr;
    // 60 frames at 25 a second.
    if (!QTest::qWaitFor([&] { return TimeLineText().contains(QStringLiteral("TOTAL 00:00:02:10")); }, kWaitCapMs))
      return nullptr;
    return player;
  }

  void ClosePlayer(QWidget* player, CMainFrame* frame) {
    player->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, kWaitCapMs));
  }

  QString TimeLineText() const { return timeline_ ? timeline_->accessibleDescription() : QString(); }

  // The frame the time-code panel shows as the cursor's, or -1.
  int ShownFrame() const {
    static const QRegularExpression current(QStringLiteral("CUR (\\d+):(\\d+):(\\d+):(\\d+)"));
    const QRegularExpressionMatch match = current.match(TimeLineText());
    if (!match.hasMatch()) return -1;
    return ((match.captured(1).toInt() * 60 + match.captured(2).toInt()) * 60 + match.captured(3).toInt()) * kRate +
           match.captured(4).toInt();
  }

  void Click(UINT button) {
    QAbstractButton* control = nullptr;
    for (auto* candidate : timeline_->findChildren<QAbstractButton*>(QString::number(button)))
      if (candidate->isVisible()) control = candidate;
    ASSERT_NE(control, nullptr) << "button " << button;
    ASSERT_TRUE(control->isEnabled()) << "button " << button;
    control->click();
  }

  // The window the player's pictures are drawn into, in the frame or full screen.
  QWidget* RenderWindow() const { return player_->findChild<QWidget*>(QString::number(kPreviewId)); }

  // A key pressed over the pictures in the active window that shows them.
  void Key(Qt::Key key) {
    QWidget* render = RenderWindow();
    ASSERT_NE(render, nullptr);
    QWidget* window = render->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    render->setFocus();
    QTest::keyClick(render, key);
  }

  // The source frame whose picture the preview shows at its centre, or -1.
  int PreviewFrame() const {
    QWidget* render = RenderWindow();
    if (!render) return -1;
    const QImage shown = render->grab().toImage();
    const QPoint centre = shown.rect().center();
    double sum = 0;
    int count = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx, ++count) sum += qGreen(shown.pixel(centre + QPoint(dx, dy)));
    return FrameOfGrey(sourceGreys_, sum / count);
  }

  // The preview comes to show the picture of the frame the time code names;
  // both are read again while waiting, since the time code is drawn on the
  // UI thread after the picture is presented.
  void ExpectPreviewFollows(const std::string& step) {
    EXPECT_GE(ShownFrame(), 0) << step;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFrame() >= 0 && PreviewFrame() == ShownFrame(); }, kWaitCapMs))
        << step << ": the time code shows frame " << ShownFrame() << ", the preview frame " << PreviewFrame();
    SaveScreenshot(*RenderWindow()->window(), step);
  }

  // Pauses the playing cursor and waits until it stays on one frame with
  // that frame's picture shown.
  void PauseWithSpace() {
    Key(Qt::Key_Space);
    int seen = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const int now = ShownFrame();
          const bool still = now == seen;
          seen = now;
          return still && PreviewFrame() == now;
        },
        kWaitCapMs))
        << "the paused cursor stays with its picture; time code " << ShownFrame() << ", preview " << PreviewFrame();
  }

  // Space plays on from the paused frame and pauses again once the cursor
  // has moved on: the cursor never went back before that frame and
  // stopped before the end.
  void PlayOnAndPause(const std::string& step) {
    const int from = ShownFrame();
    Key(Qt::Key_Space);
    int lowest = from;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const int now = ShownFrame();
          if (now >= 0) lowest = std::min(lowest, now);
          return now > from;
        },
        kWaitCapMs))
        << step << ": playing moves the cursor on from " << from;
    PauseWithSpace();
    EXPECT_EQ(lowest, from) << step << ": the play went back";
    EXPECT_GT(ShownFrame(), from) << step;
    EXPECT_LT(ShownFrame(), kFrames - 1) << step << ": paused again before the end";
    ExpectPreviewFollows(step);
  }

  // A click at that fraction of the seek bar's width; it moves the cursor.
  void ClickSeekBar(double fraction) {
    auto* seekBar = timeline_->findChild<QWidget*>(QString::number(kSeekBarId));
    ASSERT_NE(seekBar, nullptr);
    const int before = ShownFrame();
    QTest::mouseClick(seekBar, Qt::LeftButton, {},
                      QPoint(static_cast<int>(seekBar->width() * fraction), seekBar->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFrame() != before; }, kWaitCapMs)) << "the click moved the cursor";
  }

  // Moves the cursor to frame with the arrow keys, as a user who watches the
  // time code does.
  void StepTo(int frame) {
    for (int steps = 0; steps < kFrames && ShownFrame() != frame; ++steps) {
      const int before = ShownFrame();
      Key(before < frame ? Qt::Key_Right : Qt::Key_Left);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(QTest::qWaitFor([&] { return ShownFrame() != before; }, kWaitCapMs)) << "the step moved the cursor";
    }
    ASSERT_EQ(ShownFrame(), frame);
  }

  // Chooses the encode exporter in the player's Video tab and presses
  // Export; the dialog script does the rest.
  void ExportFromPlayer(QWidget* player, const QString& preset, const std::string& name) {
    exportPreset_ = preset;
    exportName_ = name;
    auto* tabs = player->findChild<QTabWidget*>(QStringLiteral("CContentWnd"));
    ASSERT_NE(tabs, nullptr);
    auto* videoTab = tabs->findChild<QWidget*>(QStringLiteral("331"));
    ASSERT_NE(videoTab, nullptr);
    tabs->setCurrentWidget(videoTab);
    auto* exporters = videoTab->findChild<QComboBox*>(QStringLiteral("1015"));
    ASSERT_NE(exporters, nullptr);
    const int encode = exporters->findText(QStringLiteral("Encode videos"));
    ASSERT_GE(encode, 0) << "the encode exporter is offered";
    exporters->setCurrentIndex(encode);
    auto* exportButton = videoTab->findChild<QPushButton*>(QStringLiteral("1010"));
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(exportButton->isEnabled());
    const size_t boxes = boxes_.Requests().size();
    exportButton->click();
    ASSERT_EQ(boxes_.Requests().size(), boxes + 1) << LogText();
    EXPECT_EQ(boxes_.Requests().back().text, L"Encoding completed");
  }

  std::string LogText() const {
    std::string text;
    for (const auto& line : log_->Lines()) text += platform::WideToUtf8(line.text) + "\n";
    return text;
  }

  // The file holds exactly the pictures in to out - 1 of the recording, and
  // its sound is heard against them as in the recording.
  void ExpectRangeOfRecording(const fs::path& file, int in, int out) {
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(fs::exists(file)) << LogText();
    EXPECT_EQ(ProbeStreams(file), (std::vector<std::string>{"aac", "h264"}));
    const std::vector<double> greys = PictureGreys(file);
    ASSERT_FALSE(greys.empty());
    EXPECT_EQ(FrameOfGrey(sourceGreys_, greys.front()), in) << "the first picture, grey " << greys.front() << "\n"
                                                            << LogText();
    EXPECT_EQ(FrameOfGrey(sourceGreys_, greys.back()), out - 1) << "the last picture, grey " << greys.back();
    EXPECT_EQ(greys.size(), static_cast<size_t>(out - in));
    // The recording's first beep against its first picture, and against
    // the export's first picture (frame in).
    const double recorded = HeardSoundOnset(Recording().string());
    ASSERT_NEAR(recorded, kFirstBeep, 0.001);
    EXPECT_NEAR(HeardSoundOnset(file.string()), recorded - static_cast<double>(in) / kRate, 0.001);
  }

  fs::path recordings_ = data_.Path() / "recordings";
  fs::path exports_ = data_.Path() / "exports";
  std::vector<double> sourceGreys_;
  QPointer<CMainFrame> frame_;
  QPointer<QWidget> player_;
  QWidget* timeline_ = nullptr;
  QString exportPreset_;
  std::string exportName_;
  std::vector<QString> offeredPresets_;
  // The browser program's loop: keys and idle time reach the player first.
  platform::ui::MessageLoop loop_{[](MSG* message) { return TheBrowserApp().PreTranslateMessage(message); },
                                  [] {
                                    for (LONG count = 0; TheBrowserApp().OnIdle(count); ++count) {
                                    }
                                  }};
  // The player plays on SDL's silent driver.
  ScopedVariable sound_{"SDL_AUDIODRIVER", "dummy"};
  ScriptedModalRunner dialogs_{std::chrono::milliseconds(4 * kWaitCapMs), [this](QDialog& dialog) { Answer(dialog); }};
};

// The preview shows the picture of the cursor's frame after each way the
// user moves it, in the frame and in full screen, and the time code follows.
TEST_F(PlayerMainRoad, ThePreviewShowsTheCursorsPictureAfterEveryMove) {
  CMainFrame* frame = StartWithRecording();
  ASSERT_NE(frame, nullptr);
  QWidget* player = OpenInPlayer(frame);
  ASSERT_NE(player, nullptr) << TimeLineText().toStdString();
  ExpectPreviewFollows("opened");

  // Space plays and pauses.
  Key(Qt::Key_Space);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFrame() >= 5; }, kWaitCapMs)) << "playing moves the cursor";
  PauseWithSpace();
  ExpectPreviewFollows("paused");

  // Space again plays on from the paused picture, not from the start.
  PlayOnAndPause("resumed-and-paused");

  // The arrow keys step one frame.
  const int before = ShownFrame();
  Key(Qt::Key_Right);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFrame() == before + 1; }, kWaitCapMs)) << ShownFrame();
  ExpectPreviewFollows("stepped-forward");
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFrame() == before - 1; }, kWaitCapMs)) << ShownFrame();
  ExpectPreviewFollows("stepped-back");

  // A click three quarters along the seek bar.
  ClickSeekBar(0.75);
  EXPECT_GT(ShownFrame(), kFrames / 2) << "sought into the last half";
  ExpectPreviewFollows("sought");

  // Full screen and back with Esc; the picture stays.
  platform::ui::SendMessage(platform::ui::MainWindow(), WM_COMMAND, kFullScreenCommand, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RenderWindow() && RenderWindow()->window() != player; }, kWaitCapMs))
      << "the pictures moved into the full-screen window";
  EXPECT_TRUE(RenderWindow()->window()->isFullScreen());
  ExpectPreviewFollows("full-screen");
  Key(Qt::Key_Right);
  EXPECT_TRUE(QTest::qWaitFor([&] { return PreviewFrame() == ShownFrame(); }, kWaitCapMs)) << "a step in full screen";
  Key(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RenderWindow() && RenderWindow()->window() == player; }, kWaitCapMs))
      << "Esc leaves full screen";
  ExpectPreviewFollows("full-screen-left");

  // Paused, a click a quarter along the seek bar, and Space plays on from
  // the picture sought.
  ClickSeekBar(0.25);
  EXPECT_LT(ShownFrame(), kFrames / 2) << "sought into the first half";
  ExpectPreviewFollows("sought-back");
  PlayOnAndPause("played-from-the-seek-and-paused");

  ClosePlayer(player, frame);
  Close(frame);
}

// The rows of a list of the player's content pane, one text a row of its
// cells joined by "|".
std::vector<std::string> ListRows(QWidget* player, const char* tab, const char* list) {
  std::vector<std::string> rows;
  auto* tabs = player->findChild<QTabWidget*>(QStringLiteral("CContentWnd"));
  QWidget* page = tabs ? tabs->findChild<QWidget*>(QString::fromLatin1(tab)) : nullptr;
  auto* view = page ? page->findChild<QAbstractItemView*>(QString::fromLatin1(list)) : nullptr;
  if (!view || !view->model()) return rows;
  const QAbstractItemModel& model = *view->model();
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) cells << model.index(row, column).data().toString();
    rows.push_back(cells.join(u'|').toStdString());
  }
  return rows;
}

// The in/out range and the still marker set in the player are where they
// were when the clip is opened again from the browser.
TEST_F(PlayerMainRoad, TheRangesAndMarkersOfAClipAreThereWhenItIsOpenedAgain) {
  CMainFrame* frame = StartWithRecording();
  ASSERT_NE(frame, nullptr);
  QWidget* player = OpenInPlayer(frame);
  ASSERT_NE(player, nullptr) << TimeLineText().toStdString();
  StepTo(12);
  Click(kSetInButton);
  StepTo(30);
  Click(kSaveStillButton);
  StepTo(40);
  Click(kSetOutButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ListRows(player, "333", "1008").size() == 1; }, kWaitCapMs))
      << "the still marker is listed";
  const std::vector<std::string> ranges = ListRows(player, "331", "1001");
  const std::vector<std::string> markers = ListRows(player, "333", "1008");
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_NE(ranges[0].find("00:00:00:12"), std::string::npos) << ranges[0];
  EXPECT_NE(ranges[0].find("00:00:01:15"), std::string::npos) << ranges[0];
  SaveScreenshot(*player, "marked");
  ClosePlayer(player, frame);

  player = OpenInPlayer(frame);
  ASSERT_NE(player, nullptr) << TimeLineText().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ListRows(player, "331", "1001") == ranges; }, kWaitCapMs))
      << testing::PrintToString(ListRows(player, "331", "1001")) << " against " << testing::PrintToString(ranges);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ListRows(player, "333", "1008") == markers; }, kWaitCapMs))
      << testing::PrintToString(ListRows(player, "333", "1008")) << " against " << testing::PrintToString(markers);
  SaveScreenshot(*player, "opened-again");
  ClosePlayer(player, frame);
  Close(frame);
}

struct ExportRoad {
  const char* recording;
  const char* preset;
  int in;
  // The video is copied: each picture decodes as the recording's own.
  bool copies;
};

// The installed H.264 preset re-encodes an MP4 recording's range from a
// picture within a group; the installed MP4 preset, offered for transport
// streams, copies one's from a key picture, where a copy can start.
class PlayerExportRoad : public PlayerMainRoad, public testing::WithParamInterface<ExportRoad> {
 protected:
  void TearDown() override {
    // What a failed step left open.
    if (player_) player_->close();
    if (frame_) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return frame_->isVisible(); }, kWaitCapMs));
      Close(frame_);
    }
    MainFrameFixture::TearDown();
  }

  fs::path Recording() const override { return recordings_ / GetParam().recording; }
};

// IN and OUT set from the timeline's buttons with the cursor moved by the
// arrow keys; the file holds frame IN to the one before OUT with its sound
// in step.
TEST_P(PlayerExportRoad, TheRangeMarkedInThePlayerIsExportedWithAnInstalledPreset) {
  CMainFrame* frame = StartWithRecording();
  ASSERT_NE(frame, nullptr);
  QWidget* player = OpenInPlayer(frame);
  ASSERT_NE(player, nullptr) << TimeLineText().toStdString();
  const int in = GetParam().in;
  constexpr int kOut = 57;
  StepTo(in);
  Click(kSetInButton);
  StepTo(kOut);
  Click(kSetOutButton);
  SaveScreenshot(*player, "marked");

  ExportFromPlayer(player, QString::fromUtf8(GetParam().preset), "exported.mp4");
  ExpectRangeOfRecording(exports_ / "exported.mp4", in, kOut);
  if (GetParam().copies) {
    const std::vector<std::string> recorded = FrameHashes(Recording().string(), "yuv420p");
    ASSERT_EQ(recorded.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(FrameHashes((exports_ / "exported.mp4").string(), "yuv420p"),
              std::vector<std::string>(recorded.begin() + in, recorded.begin() + kOut));
  }

  ClosePlayer(player, frame);
  Close(frame);
}

INSTANTIATE_TEST_SUITE_P(InstalledPresets, PlayerExportRoad,
                         testing::Values(ExportRoad{"Knee arthroscopy.mp4", "H.264 + AAC MP4 (1280x720)", 13, false},
                                         ExportRoad{"Knee arthroscopy.m2ts", "MP4 (no re-encoding of the video)", 12,
                                                    true}),
                         [](const testing::TestParamInfo<ExportRoad>& road) {
                           return road.index == 0 ? std::string("Encoded") : std::string("Copied");
                         });

}  // namespace
