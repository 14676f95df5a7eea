// Files dropped on the still list become user markers; the clipboard and
// the drag carry the selected stills.

#include <sys/stat.h>

#include <QFont>
#include <filesystem>
#include <fstream>

#include "JovFilePlayer/lists/still/StillDropFiles.h"
#include "JovFilePlayer/lists/still/StillTransfer.h"
#include "StillListFixture.h"
#include "common/text/FixedTextField.h"
#include "platform/text/Path.h"

namespace {

using StillDropFilesTest = StillListFixture;

TEST_F(StillDropFilesTest, APictureDroppedTwiceGetsAFreeName) {
  const std::wstring picture = WritePicture("drop/a.jpg");
  EXPECT_EQ(AddStillDropFiles(log_.Get(), markers_.Get(), {picture}), 1);
  EXPECT_EQ(AddStillDropFiles(log_.Get(), markers_.Get(), {picture}), 1);
  const std::filesystem::path stills = platform::PathFromWide(markers_->GetStillFolder());
  EXPECT_TRUE(std::filesystem::is_regular_file(stills / "a.jpg"));
  EXPECT_TRUE(std::filesystem::is_regular_file(stills / "a-0001.jpg"));
  ASSERT_EQ(markers_->GetMarkerCount(), 2);
  for (INT i = 0; i < 2; ++i) {
    const JOV_UI_STATE_MARKER_INFO_PTR marker = Marker(i);
    EXPECT_EQ(marker->markerType, JOV_MARKER_TYPE_USER);
    // A dropped file has no position in the recording; -1 is the frame for which the time code
    // column shows its no timecode text.
    EXPECT_EQ(marker->markerFrame, -1);
    EXPECT_EQ(marker->userMarkerDetailType, kMarkerDetailDropped);
  }
  const std::vector<RecordedMessage> posted = MainMessages(WM_MARKER_LIST_CHANGED);
  ASSERT_EQ(posted.size(), 2U);
  EXPECT_EQ(posted[0].wParam, 1U);
}

TEST_F(StillDropFilesTest, WhatIsNoPictureIsRefusedAndTheRestGoesOn) {
  // The .jpg ending is there to show that the content decides, not the name.
  const std::filesystem::path text = folder_.File("drop/notes.jpg");
  std::filesystem::create_directories(text.parent_path());
  std::ofstream(text) << "not a picture";
  const std::filesystem::path fifo = folder_.File("drop/pipe.png");
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a drop that
  // simply opened it would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Last in the list below, so that a result of 1 proves the loop went on after two refusals.
  const std::wstring good = WritePicture("drop/b.png");
  EXPECT_EQ(
      AddStillDropFiles(log_.Get(), markers_.Get(), {platform::WideFromPath(text), platform::WideFromPath(fifo), good}),
      1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"image file couldn't be open. file : "), 2);
  EXPECT_EQ(markers_->GetMarkerCount(), 1);
  EXPECT_EQ(AddStillDropFiles(log_.Get(), nullptr, {good}), 0) << "no content, nothing added";
}

TEST(StillFreeNameTest, NamesRunOutAfterTenThousand) {
  TemporaryFolder folder;
  const std::wstring base = platform::WideFromPath(folder.Path());
  EXPECT_EQ(platform::PathFromWide(FreeStillCopyPath(base, L"a", L".jpg")).filename(), "a.jpg");
  std::ofstream(folder.File("a.jpg")) << "x";
  // With a.jpg and a-0001 to a-9998 taken, a-9999 is the last free name; once that exists too, an
  // empty path reports that none is left.
  for (int n = 1; n <= 9998; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "a-%04d.jpg", n);
    std::ofstream(folder.File(name)) << "x";
  }
  EXPECT_EQ(platform::PathFromWide(FreeStillCopyPath(base, L"a", L".jpg")).filename(), "a-9999.jpg");
  std::ofstream(folder.File("a-9999.jpg")) << "x";
  EXPECT_EQ(FreeStillCopyPath(base, L"a", L".jpg"), L"");
}

using StillClipboardTest = StillListFixture;

TEST_F(StillClipboardTest, DistinctUrlsAndThePictureOfTheFirstStill) {
  const auto marker = [](const std::wstring& path) {
    auto made = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
    CopyToFixedField(made->filePath, path);
    return made;
  };
  const std::wstring missing = platform::WideFromPath(folder_.File("gone.jpg"));
  const std::wstring red = WritePicture("Red.png", Qt::red, 64, 48);
  std::wstring redOtherCase = red;
  // The last seven characters are Red.png, so this turns Red into RED and leaves the folder alone.
  // A path that differs only in case has to count as a duplicate.
  redOtherCase.replace(redOtherCase.size() - 7, 3, L"RED");
  const std::wstring green = WritePicture("green.png", Qt::green, 32, 24);
  // Of five markers three URLs remain: the empty path is dropped and RED.png counts as Red.png,
  // while the missing file keeps its URL. That file has no picture to offer, so the image comes
  // from the red still, told from the green one by its size of 64 x 48.
  const std::unique_ptr<QMimeData> data =
      MakeStillClipboardData({marker(L""), marker(missing), marker(red), marker(redOtherCase), marker(green)});
  ASSERT_TRUE(data);
  const QList<QUrl> urls = data->urls();
  ASSERT_EQ(urls.size(), 3);
  EXPECT_EQ(urls[0].toLocalFile().toStdString(), platform::PathFromWide(missing).string());
  EXPECT_EQ(urls[1].toLocalFile().toStdString(), platform::PathFromWide(red).string());
  EXPECT_EQ(urls[2].toLocalFile().toStdString(), platform::PathFromWide(green).string());
  ASSERT_TRUE(data->hasImage());
  const QImage picture = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(picture.size(), QSize(64, 48)) << "the first still that decodes";
  // Without a single path there is nothing to carry, and the result is null rather than empty
  // data.
  EXPECT_EQ(MakeStillClipboardData({marker(L"")}), nullptr);
}

TEST(StillDragPictureTest, FiveThumbnailsWithTheCountOnTransparency) {
  std::vector<std::shared_ptr<const QImage>> thumbnails;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::white, Qt::black};
  for (const QColor& colour : colours) {
    auto image = std::make_shared<QImage>(240, 180, QImage::Format_RGB32);
    image->fill(colour);
    thumbnails.push_back(image);
  }
  // Thumbnails of 240 x 180 are drawn at half size, 120 x 90, and the four steps between five
  // pictures add 40 pixels each way. The last two of the seven are not drawn; the 7 passed here is
  // the number on the badge.
  const QImage picture = MakeStillDragPicture(thumbnails, 7, QFont(), 1.0F);
  ASSERT_EQ(picture.size(), QSize(120 + 40, 90 + 40)) << "five pictures, 10 pixels apart";
  EXPECT_TRUE(picture.hasAlphaChannel());
  EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "transparent, no colour key";
  EXPECT_EQ(picture.pixelColor(2, 130 - 2), QColor(Qt::red)) << "the first selected in front at the bottom left";
  EXPECT_EQ(picture.pixelColor(160 - 2, 2), QColor(Qt::cyan)) << "the fifth furthest back";
  EXPECT_EQ(picture.pixelColor(100, 120), QColor(Qt::red)) << "the front picture beside the badge";
  // The front picture starts 40 pixels down and its half height is 45, which puts the badge at its
  // middle. A row 6 pixels higher is searched for one grey pixel, since the digit may cover part
  // of the fill.
  const QPoint badgeCentre(60, 40 + 45);
  bool grey = false;
  for (int dx = -12; dx <= 12 && !grey; ++dx)
    grey = picture.pixelColor(badgeCentre + QPoint(dx, -6)) == QColor(0x6E, 0x6E, 0x6E);
  EXPECT_TRUE(grey) << "the badge's fill on the front picture";
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ASSERT_NE(picture.pixelColor(x, y), QColor(Qt::magenta));
  EXPECT_NE(MakeStillDragPicture(thumbnails, 7, QFont(), 1.0F), MakeStillDragPicture(thumbnails, 1, QFont(), 1.0F))
      << "the badge shows the count";
}

}  // namespace
