// The in/out list as a window, offscreen: thumbnails loaded by its worker
// (and overlay pictures only from files that may be read), its columns with
// their file and chooser, menus by settings and features, header clicks,
// double clicks, thumbnail and check-box clicks, drag ordering, and a
// screenshot of the list.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "InOutListFixture.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "JovFilePlayer/lists/inout/InOutListPictures.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/RunProgram.h"
#include "support/Screenshot.h"

namespace {

// Separators become "-", so a comparison of the whole vector also checks how the items are
// grouped.
std::vector<QString> Texts(const QMenu& menu) {
  std::vector<QString> texts;
  for (const QAction* action : menu.actions()) texts.push_back(action->isSeparator() ? QString("-") : action->text());
  return texts;
}

class InOutListCtrlTest : public InOutListFixture {
 protected:
  // Destroying the list writes its column file, so it goes while the fixture's folder, settings
  // and log still exist.
  ~InOutListCtrlTest() override { list_.reset(); }

  // Features, settings, ranges and files have to be set up before this call. A second call
  // replaces the list: the old one is destroyed, and so saves its columns, before the new one is
  // initialised. The assertion inside returns from this helper alone, not from the test that
  // called it.
  void Open() {
    list_ = std::make_unique<CInOutListCtrl>();
    list_->Initialize(log_.Get(), product_.Get(), settings_.Get(), nullptr);
    list_->resize(640, 240);
    list_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    list_->SetInOutManager(model_);
    list_->SetTimelinePlayer(player_.Get());
    // 30000/1001 is about 29.97 frames a second, the rate behind any seconds that a test turns
    // into frames.
    list_->SetFrameRate(30000, 1001);
    list_->SetTrack(0);
  }

  // Runs the queue until the worker ended and its notices were taken.
  void WaitForWorker() {
    QElapsedTimer clock;
    clock.start();
    // Events are handled while waiting because the worker's notices arrive through this thread's
    // queue. After ten seconds the loop gives up, and the test then fails on its own expectations
    // instead of hanging.
    while (list_->ThumbnailThreadRunning() && clock.elapsed() < 10000) {
      QCoreApplication::processEvents();
      // Handling the events may have ended the worker, in which case the pause below would be
      // wasted.
      if (!list_->ThumbnailThreadRunning()) break;
      QTest::qWait(5);
    }
    // Also stops a worker that outlasted the time limit. The events are handled once more
    // afterwards, for notices posted while it was ending.
    list_->StopThumbnailThread();
    QCoreApplication::processEvents();
  }

  // Takes a column id, not a position: the header item is looked up because hiding and showing
  // columns shifts the items. Without a picture the role's value converts to a null image, which
  // the tests check with isNull().
  QImage Picture(int row, INT column) {
    const int item = list_->Model()->HeaderItemOf(column);
    return list_->Model()->data(list_->Model()->index(row, item), CInOutListModel::kThumbnailRole).value<QImage>();
  }

  QModelIndex Cell(int row, INT column) const {
    return list_->Model()->index(row, list_->Model()->HeaderItemOf(column));
  }

  std::filesystem::path ColumnFile() const { return folder_.File("InOutListColumn.xml"); }

  // Reads the file on disk, so a test has to destroy the list first to see what closing wrote. The
  // exit code is not looked at; a failed run shows as text that differs from the expected value.
  std::string XPath(const std::string& expression) const {
    ProgramResult result = RunProgram({"xmllint", "--xpath", "string(" + expression + ")", ColumnFile().string()});
    if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result.output;
  }

  // Walks the positions from left to right and maps each to its model column and then to its id,
  // so a moved section appears where the user sees it.
  std::vector<INT> HeaderIdsInDisplayOrder() const {
    std::vector<INT> ids;
    const QHeaderView* header = list_->horizontalHeader();
    for (int position = 0; position < header->count(); ++position)
      ids.push_back(list_->Model()->ColumnId(header->logicalIndex(position)));
    return ids;
  }

  // Clicks the middle of the section, away from its edges, where a press would start resizing a
  // column instead of sorting.
  void ClickHeader(INT column) {
    QHeaderView* header = list_->horizontalHeader();
    const int item = list_->Model()->HeaderItemOf(column);
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(item) + header->sectionSize(item) / 2, header->height() / 2));
  }

  std::unique_ptr<CInOutListCtrl> list_;
};

TEST_F(InOutListCtrlTest, TheSeekBarsPicturesShowOnceLoadedAndANewFileIsPickedUp) {
  // Four frames could have a picture, but files are written for 100 and 200 alone. The second
  // range therefore starts out without any.
  AddRange(0, 100, 200);
  AddRange(0, 300, 400);
  WriteThumbnail(0, 100, Qt::red);
  WriteThumbnail(0, 200, Qt::green);
  Open();
  WaitForWorker();

  EXPECT_EQ(Picture(0, kInOutColumnIn).size(), QSize(40, 30));
  // Pixel (20, 15) is the middle of the 40 x 30 picture. The limit of 200 leaves room for small
  // colour changes from storing and scaling.
  EXPECT_GT(QColor(Picture(0, kInOutColumnIn).pixel(20, 15)).red(), 200);
  EXPECT_GT(QColor(Picture(0, kInOutColumnOut).pixel(20, 15)).green(), 200);
  EXPECT_TRUE(Picture(1, kInOutColumnIn).isNull()) << "no file, no picture and no message";

  // The seek bar wrote the missing one and told the main window, which passes it on.
  WriteThumbnail(0, 300, Qt::blue);
  // The message is queued, not sent, so the events have to be handled before waiting. Otherwise
  // the worker might not be running yet, the wait would end at once and the picture would be read
  // too early.
  platform::ui::PostMessage(platform::ui::HandleOf(list_.get()), WM_INOUT_THUMBNAIL_DONE, 0, 0);
  QCoreApplication::processEvents();
  WaitForWorker();
  EXPECT_GT(QColor(Picture(1, kInOutColumnIn).pixel(20, 15)).blue(), 200);
}

TEST_F(InOutListCtrlTest, OverlayPicturesAreReadOnlyFromRegularFilesOfSaneSize) {
  const std::filesystem::path good = folder_.File("overlay.png");
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::yellow);
  ASSERT_TRUE(picture.save(QString::fromStdString(good.string())));
  const std::filesystem::path link = folder_.File("link.png");
  // The link points to the picture that loads, so a refusal can have no cause but the link.
  std::filesystem::create_symlink(good, link);
  const std::filesystem::path fifo = folder_.File("fifo.png");
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here does: a loader that opened it plainly would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = folder_.File("huge.png");
  {
    // A copy of the good picture, lengthened to one byte over the limit. The image data at its
    // start is still complete, so the size is what has to keep it out.
    std::ofstream(huge, std::ios::binary) << std::ifstream(good, std::ios::binary).rdbuf();
    std::filesystem::resize_file(huge, kInOutPictureFileLimit + 1);
  }
  // A header that claims 30000 x 30000 pixels, made by ffmpeg.
  const std::filesystem::path wide = folder_.File("wide.png");
  ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=black:s=16x16", "-frames:v", "1",
                        wide.string()})
                .exitCode,
            0);
  {
    // In a PNG the width follows the 8-byte signature and the length and type of the first chunk,
    // 4 bytes each, so it starts at byte 16 with the height right behind it. Both are big-endian:
    // 0x7530 is 30000.
    std::fstream header(wide, std::ios::binary | std::ios::in | std::ios::out);
    const char size[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
    header.seekp(16);
    header.write(size, 8);
  }
  // The same picture as JPEG, which takes its own decoder: in colour, in
  // grey, as CMYK (left to Qt's reader), with a header over the pixel cap,
  // and with nothing a decoder can read after its first marker.
  const std::filesystem::path jpeg = folder_.File("overlay.jpg");
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPEG", 95));
  const std::filesystem::path grey = folder_.File("grey.jpg");
  ASSERT_TRUE(picture.convertToFormat(QImage::Format_Grayscale8).save(QString::fromStdString(grey.string()), "JPEG"));
  const std::filesystem::path cmyk = folder_.File("cmyk.jpg");
  ASSERT_EQ(RunProgram({"convert", jpeg.string(), "-colorspace", "CMYK", cmyk.string()}).exitCode, 0);
  const std::filesystem::path wideJpeg = folder_.File("wide.jpg");
  const std::filesystem::path garbled = folder_.File("garbled.jpg");
  {
    std::ifstream in(jpeg, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // FF C0 opens the frame header of a baseline JPEG. Two bytes of length and one of precision
    // follow the marker, so the height and width start 5 bytes after its first byte; the four
    // bytes replaced below set both to 30000.
    const std::size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    std::string wideBytes = bytes;
    wideBytes.replace(frame + 5, 4, "\x75\x30\x75\x30");
    std::ofstream(wideJpeg, std::ios::binary) << wideBytes;
    // Keeps the start-of-image marker and the FF after it, so the file is still recognised as
    // JPEG, and fills the rest with bytes that form no marker.
    std::string garbledBytes = bytes.substr(0, 3) + std::string(4096, '\x5A');
    std::ofstream(garbled, std::ios::binary) << garbledBytes;
  }
  const struct {
    const char* name;
    std::filesystem::path path;
    bool loads;
  } cases[] = {{"a picture", good, true},
               {"a JPEG picture", jpeg, true},
               {"a grey JPEG picture", grey, true},
               {"a CMYK JPEG picture", cmyk, true},
               {"a JPEG header over the pixel cap", wideJpeg, false},
               {"a JPEG that does not decode", garbled, false},
               {"a link to it", link, false},
               {"a FIFO, which must not block", fifo, false},
               {"a folder", folder_.Path(), false},
               {"a file over the size cap", huge, false},
               {"a header over the pixel cap", wide, false},
               {"a missing file", folder_.File("none.png"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is 40 x 30, so the 200 x 100 picture is scaled to 40 x 20 and leaves 5 rows free
    // above and 5 below. Row 1 lies in the upper band and row 15 in the picture.
    const std::shared_ptr<QImage> thumbnail = LoadThumbnailPicture(platform::WideFromPath(c.path), QSize(40, 30));
    ASSERT_EQ(thumbnail != nullptr, c.loads);
    if (!thumbnail) continue;
    // 2:1 in 4:3 leaves black bands above and below.
    EXPECT_EQ(QColor(thumbnail->pixel(20, 1)), QColor(Qt::black));
    // Yellow has full red, and even turned to grey it stays above 200, so one limit serves the
    // colour, grey and CMYK files.
    EXPECT_GT(QColor(thumbnail->pixel(20, 15)).red(), 200);
  }

  // Through the worker into the overlay column, shown where an overlay can be set.
  product_->playerFeatures = {kFeatureImageOverlay};
  // The two ranges get the same overlay file and differ in their frames alone, so a difference in
  // what is shown comes from their place on the track.
  const auto covered = AddRange(0, 100, 200);
  const auto outside = AddRange(0, 20000, 20100);
  for (const auto& range : {covered, outside}) {
    range->overlay = std::make_shared<RovaImageOverlayParam>();
    std::wcscpy(range->overlay->filePath, platform::WideFromPath(good).c_str());
  }
  Open();
  WaitForWorker();
  EXPECT_EQ(Picture(0, kInOutColumnOverlay).size(), QSize(40, 30));
  // Looks at the range itself, past the model: this separates a picture that was loaded but is
  // held back from one that was never loaded.
  EXPECT_TRUE(outside->overlayThumbnail) << "loaded";
  EXPECT_TRUE(Picture(1, kInOutColumnOverlay).isNull()) << "but not shown: no file of the track there";
}

TEST_F(InOutListCtrlTest, TheColumnFileOrdersTheHeaderAndClosingWritesItBack) {
  // The entries put Duration first, and its width of 99 differs from the default. The root element
  // declares no namespace here, and the file is read all the same.
  std::ofstream(ColumnFile())
      << "<?xml version=\"1.0\"?><reportColumnSetting version=\"1.00\">"
         "<columnInfo><columnItem>2</columnItem><visible>1</visible><width>99</width></columnInfo>"
         "<columnInfo><columnItem>0</columnItem><visible>1</visible><width>140</width></columnInfo>"
         "<columnInfo><columnItem>1</columnItem><visible>1</visible><width>130</width></columnInfo>"
         "</reportColumnSetting>";
  Open();
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{2, 0, 1}));
  EXPECT_EQ(list_->horizontalHeader()->sectionSize(list_->Model()->HeaderItemOf(kInOutColumnDuration)), 99);

  // Hiding OUT at its width, then closing.
  list_->horizontalHeader()->resizeSection(list_->Model()->HeaderItemOf(kInOutColumnOut), 133);
  // The number added to the first command is the column's position in the chooser, where OUT is 1.
  list_->OnCommand(CInOutListCtrl::kCommandColumnFirst + 1);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{2, 0}));
  // Closing the list is what writes the file, so the checks below have to come after it.
  list_.reset();

  EXPECT_EQ(RunProgram({"xmllint", "--noout", ColumnFile().string()}).exitCode, 0);
  EXPECT_EQ(XPath("//columnInfo[1]/columnItem"), "2");
  EXPECT_EQ(XPath("//columnInfo[2]/columnItem"), "0");
  // OUT comes last because it is hidden; the visible columns before it keep their display order.
  EXPECT_EQ(XPath("//columnInfo[3]/columnItem"), "1");
  EXPECT_EQ(XPath("//columnInfo[3]/visible"), "0");
  EXPECT_EQ(XPath("//columnInfo[3]/width"), "133");
}

TEST_F(InOutListCtrlTest, TheColumnChooserShowsAndHidesAndHidingAllRestoresTheDefaults) {
  product_->playerFeatures = {kFeatureImageOverlay};
  Open();
  QMenu* menu = list_->OpenColumnMenu(QPoint(10, 10));
  // The overlay entry is there because of the feature set above. Restoring the defaults stands
  // apart, behind the separator.
  ASSERT_EQ(Texts(*menu),
            (std::vector<QString>{"IN", "OUT", "Duration", "Still image overlay", "-", "Restore to factory settings"}));
  menu->close();

  list_->OnCommand(CInOutListCtrl::kCommandColumnFirst + 0);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{1, 2, 3}));
  // Shown again, IN comes back at the end with its width.
  list_->OnCommand(CInOutListCtrl::kCommandColumnFirst + 0);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{1, 2, 3, 0}));
  EXPECT_EQ(list_->horizontalHeader()->sectionSize(list_->Model()->HeaderItemOf(kInOutColumnIn)), 150);

  // Starts from {1, 2, 3, 0} and hides IN, OUT, Duration and the overlay in turn. The fourth
  // command would leave a header without columns, so the defaults come back, in table order and
  // not in the order the user had made.
  for (UINT position = 0; position < 4; ++position) list_->OnCommand(CInOutListCtrl::kCommandColumnFirst + position);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 1, 2, 3})) << "hiding the last one restores all";
  // Position 7 lies past the four columns of the table.
  list_->OnCommand(CInOutListCtrl::kCommandColumnFirst + 7);
  EXPECT_EQ(list_->Model()->columnCount(), 4) << "a stale menu's position changes nothing";
}

TEST_F(InOutListCtrlTest, TheContextMenuHoldsWhatTheSettingsAndFeaturesAllow) {
  AddRange(0, 100, 200);
  // The check boxes add the two items that check and uncheck all. Keeping the user's own order
  // removes the order submenu along with its separator, and the overlay feature appends a group at
  // the end.
  const struct {
    const char* name;
    std::set<INT> features;
    INT checkBoxes;
    std::vector<QString> items;
  } cases[] = {
      {"plain", {}, 0, {"&Order", "-", "Select &all", "-", "&Delete", "Remove all IN/OUT sections"}},
      {"check boxes",
       {},
       1,
       {"&Order", "-", "Select &all", "&Check all", "&Uncheck all", "-", "&Delete", "Remove all IN/OUT sections"}},
      {"user order and overlays",
       {kFeatureKeepListOrder, kFeatureImageOverlay},
       0,
       {"Select &all", "-", "&Delete", "Remove all IN/OUT sections", "-", "Set still image overlay"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    product_->playerFeatures = c.features;
    // Both settings change together, so the cases cover check boxes fully on or fully off, not one
    // setting without the other.
    ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(c.checkBoxes), S_OK);
    ASSERT_EQ(settings_->SetUseMovieListCheckBox(c.checkBoxes), S_OK);
    // Opened anew for each case, so that the list is initialised with the features and settings
    // just made.
    Open();
    QMenu* menu = list_->OpenContextMenu(QPoint(10, 10));
    EXPECT_EQ(Texts(*menu), c.items);
    menu->close();
  }
  // The order's items tell the key and direction; Delete needs a selection.
  product_->playerFeatures = {};
  Open();
  // The false asks for ascending order, as the checked item at index 4 confirms below.
  list_->SetSort(kInOutColumnDuration, false);
  QMenu* menu = list_->OpenContextMenu(QPoint(10, 10));
  QMenu* order = menu->actions().front()->menu();
  // Showing the submenu emits aboutToShow, so entries or check marks that are set at that moment
  // are in place when they are read.
  order->popup(QPoint(10, 10));
  EXPECT_EQ(Texts(*order),
            (std::vector<QString>{"IN", "OUT", "Duration", "-", "&Ascending order", "&Descending order"}));
  EXPECT_TRUE(order->actions()[2]->isChecked());
  EXPECT_FALSE(order->actions()[0]->isChecked());
  EXPECT_TRUE(order->actions()[4]->isChecked());
  // The last case left the check boxes off, so this is the plain menu, where Delete is at index 4
  // behind the order submenu, a separator, the selection item and another separator.
  EXPECT_FALSE(menu->actions()[4]->isEnabled()) << "Delete without a selection";
  order->close();
  menu->close();
}

TEST_F(InOutListCtrlTest, HeaderClicksSortAndTheArrowFollows) {
  // The ranges last 800, 100 and 450 frames and start at 100, 200 and 50, so sorting by duration
  // and sorting by IN give different orders, and neither matches the order in which they were
  // added.
  AddRange(0, 100, 900);
  AddRange(0, 200, 300);
  AddRange(0, 50, 500);
  Open();
  QHeaderView* header = list_->horizontalHeader();

  ClickHeader(kInOutColumnDuration);
  EXPECT_EQ(ListOrder(), (Frames{{200, 300}, {50, 500}, {100, 900}}));
  EXPECT_EQ(header->sortIndicatorSection(), list_->Model()->HeaderItemOf(kInOutColumnDuration));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  // A second click on the same column turns the direction round.
  ClickHeader(kInOutColumnDuration);
  EXPECT_EQ(ListOrder(), (Frames{{100, 900}, {50, 500}, {200, 300}}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // Another column starts ascending again, although the one before was left descending.
  ClickHeader(kInOutColumnIn);
  EXPECT_EQ(ListOrder(), (Frames{{50, 500}, {100, 900}, {200, 300}}));
  EXPECT_EQ(header->sortIndicatorSection(), list_->Model()->HeaderItemOf(kInOutColumnIn));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(InOutListCtrlTest, ClicksJumpPlayAndCheck) {
  product_->playerFeatures = {kFeatureThumbnailPlay};
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(1), S_OK);
  // Three seconds are about 90 frames at this rate, but the first range is just 30 frames long.
  // Counting back from its OUT at 1030 would reach about 940, before its IN at 1000, so playing
  // starts at 1000.
  ASSERT_EQ(settings_->SetPlayInOutPrerollSec(3), S_OK);
  const auto first = AddRange(0, 1000, 1030);
  const auto second = AddRange(0, 2000, 3000);
  Open();
  const HWND handle = platform::ui::HandleOf(list_.get());

  // The double click lands in the Duration column, clear of thumbnails and check boxes. It asks
  // for a jump to the IN of the second range and passes the list's own window handle along.
  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, list_->visualRect(Cell(1, kInOutColumnDuration)).center());
  const auto jumps = MainMessages(CInOutListModel::kJumpToFrameMessage);
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(jumps[0].wParam, 2000u);
  EXPECT_EQ(jumps[0].lParam, reinterpret_cast<LPARAM>(handle));

  // A thumbnail click plays only on a selected row; the short range's OUT plays from IN.
  const QPoint outThumbnail = list_->CellGeometry(Cell(0, kInOutColumnOut)).thumbnail.center();
  // The double click left the second row selected, so this click selects the first row and plays
  // nothing. The same click again finds the row selected and plays.
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, outThumbnail);
  EXPECT_TRUE(MainMessages(CInOutListModel::kPlaySectionMessage).empty());
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, outThumbnail);
  const auto plays = MainMessages(CInOutListModel::kPlaySectionMessage);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].wParam, 1000u);

  // The check box toggles and leaves the selection alone.
  ASSERT_EQ(list_->SelectedRows(), (std::vector<int>{0}));
  // Clicks in the row that is not selected: the box has to take the click before the row does, or
  // the selection would move to row 1.
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                    list_->CellGeometry(Cell(1, kInOutColumnIn)).checkBox.center());
  EXPECT_EQ(second->checked, 1);
  EXPECT_EQ(first->checked, 0);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{0}));
}

TEST_F(InOutListCtrlTest, DraggingARowReordersTheUsersList) {
  product_->playerFeatures = {kFeatureKeepListOrder};
  AddRange(0, 100, 200);
  AddRange(0, 300, 400);
  AddRange(0, 500, 600);
  Open();
  QWidget* view = list_->viewport();
  const QRect top = list_->visualRect(Cell(0, kInOutColumnDuration));
  const QRect last = list_->visualRect(Cell(2, kInOutColumnDuration));

  // Onto itself: no mark, nothing moves.
  QTest::mousePress(view, Qt::LeftButton, {}, last.center());
  QTest::mouseMove(view, last.center() + QPoint(0, -3));
  QTest::mouseMove(view, last.center() + QPoint(0, 2));
  EXPECT_FALSE(list_->InsertMark());
  QTest::mouseRelease(view, Qt::LeftButton, {}, last.center() + QPoint(0, 2));
  EXPECT_EQ(ListOrder(), (Frames{{100, 200}, {300, 400}, {500, 600}}));

  QTest::mousePress(view, Qt::LeftButton, {}, last.center());
  // Dragged in two moves: the first carries the pointer far from where it was pressed, the second
  // sets it 2 pixels under the top edge of the first row. That is its upper half, so the mark
  // stands before row 0, not after it.
  QTest::mouseMove(view, top.center() - QPoint(0, 10));
  QTest::mouseMove(view, top.topLeft() + QPoint(40, 2));
  ASSERT_TRUE(list_->InsertMark());
  EXPECT_EQ(list_->InsertMark()->row, 0);
  EXPECT_FALSE(list_->InsertMark()->after);
  SaveScreenshot(*list_, "insert mark");
  QTest::mouseRelease(view, Qt::LeftButton, {}, top.topLeft() + QPoint(40, 2));

  // The last range is taken out and put in front, and the other two keep their order. The
  // selection goes with it to row 0, and the release removes the mark.
  EXPECT_EQ(ListOrder(), (Frames{{500, 600}, {100, 200}, {300, 400}}));
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{0}));
  EXPECT_FALSE(list_->InsertMark());
}

TEST_F(InOutListCtrlTest, ThumbnailsCheckBoxesAndTheOverlayColumnOnScreen) {
  product_->playerFeatures = {kFeatureImageOverlay, kFeatureThumbnailPlay, kFeatureKeepListOrder};
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(1), S_OK);
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta, Qt::cyan};
  const std::filesystem::path overlay = folder_.File("overlay.png");
  {
    // The border of 10 pixels stays transparent, so the overlay also brings in a picture with an
    // alpha channel.
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(10, 10, 140, 70), QColor(255, 200, 0));
    painter.end();
    ASSERT_TRUE(picture.save(QString::fromStdString(overlay.string())));
  }
  // Gives the ranges 30 to 180, 330 to 520 and 630 to 860. Each takes two neighbouring colours,
  // one for IN and one for OUT, so a picture in a wrong cell can be told by its colour.
  for (int i = 0; i < 3; ++i) {
    const INT in = 300 * i + 30;
    const auto range = AddRange(0, in, in + 150 + 40 * i);
    WriteThumbnail(0, range->in, colours[2 * i]);
    WriteThumbnail(0, range->out, colours[2 * i + 1]);
    // The middle range is the unchecked one and also the one with an overlay, so its row differs
    // from its neighbours in both.
    range->checked = i != 1;
    if (i == 1) {
      range->overlay = std::make_shared<RovaImageOverlayParam>();
      std::wcscpy(range->overlay->filePath, platform::WideFromPath(overlay).c_str());
    }
  }
  Open();
  // The pictures have to be loaded before the grab below, or the cells would still be empty in it.
  WaitForWorker();
  list_->selectRow(1);
  list_->setFocus();
  QCoreApplication::processEvents();

  // With the overlay and the user's own order both enabled all five columns are there, the ordinal
  // one among them. It counts from one, so row 2 shows "3".
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(Picture(1, kInOutColumnOverlay).isNull());
  EXPECT_EQ(list_->Model()->data(Cell(0, kInOutColumnIn), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(list_->Model()->data(Cell(1, kInOutColumnIn), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(list_->Model()->data(Cell(2, kInOutColumnOrdinal), Qt::DisplayRole).toString(), "3");
  const QImage shot = list_->grab().toImage();
  // The IN thumbnail of the first row is drawn where the geometry puts it.
  const QPoint inside = list_->CellGeometry(Cell(0, kInOutColumnIn)).thumbnail.center();
  EXPECT_GT(QColor(shot.pixel(list_->viewport()->mapTo(list_.get(), inside))).red(), 200);
  SaveScreenshot(*list_);
}

}  // namespace
