// The still list with 10,000 markers in the real marker manager: one page of
// the medium icon view (6 x 4 items) fetched through the list's model and
// drawn by its delegate into a 32-bit picture, beside a plain QPainter loop
// drawing the same 24 thumbnails into the same cells (target 16 ms a page);
// and the thumbnail worker over 40 stills of 1920 x 1080 JPEG (each file's
// date read and its 240 x 180 thumbnail made by scaled decoding), beside
// libjpeg-turbo's own decode of the same files at 1/4 scale called directly
// (target ratio 1.3). Each pair takes turns for five rounds; prints each
// side's median round with the fastest and slowest and the median of the
// rounds' ratios, the targets judged on those medians.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "JovFilePlayer/lists/still/CStillListDelegate.h"
#include "JovFilePlayer/lists/still/CStillListModel.h"
#include "JovFilePlayer/lists/still/CStillListThumbnailWorker.h"
#include "JovFilePlayer/lists/still/StillListGeometry.h"
#include "common/markers/CMarkerManager.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"

namespace {

constexpr int kMarkers = 10000;
constexpr int kColumns = 6;
constexpr int kRows = 4;
constexpr int kStills = 40;
constexpr int kRuns = 5;
constexpr double kPageTargetMs = 16;
constexpr double kTargetRatio = 1.3;

std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libjpeg-turbo's decode at a quarter of the size, straight from memory.
bool DecodeQuarter(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& pixels) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.scale_num = 1;
  info.scale_denom = 4;
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  pixels.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vyra-still-list-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);

  platform::ComPtr<IJovMarkerManager> markers;
  if (FAILED(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), nullptr, nullptr,
                                 platform::WideFromPath(folder / "stills"), L"bench_00000000"))) {
    std::fprintf(stderr, "no marker manager\n");
    return 1;
  }
  for (int i = 0; i < kMarkers; ++i)
    bench::Require(markers->AddMarker(JOV_MARKER_TYPE_USER, 0, i % 4, i * 3, L"", 0, -1), "AddMarker");

  // One page of thumbnails, as the worker leaves them.
  CStillListModel model(nullptr, nullptr, nullptr);
  model.SetMarkerManager(markers.Get());
  model.SetFrameRate(30000, 1001);
  model.SetViewMode(kStillViewMediumIcons);
  model.StopThumbnailWorker();
  std::vector<std::shared_ptr<const QImage>> thumbnails;
  for (int i = 0; i < kColumns * kRows; ++i) {
    auto thumbnail = std::make_shared<QImage>(240, 180, QImage::Format_RGB32);
    thumbnail->fill(QColor::fromHsv(i * 15, 200, 200));
    thumbnails.push_back(thumbnail);
    bench::Require(model.Store().Store(model.MarkerAt(i), thumbnail), "Store");
  }
  CStillListDelegate delegate;
  CStillListDelegate::Look look;
  look.mode = kStillViewMediumIcons;
  delegate.SetLook(look);
  const QSize spacing = StillIconSpacing(kStillViewMediumIcons, 1.0F, 1.0F);
  QImage page(spacing.width() * kColumns, spacing.height() * kRows, QImage::Format_ARGB32_Premultiplied);
  const auto cellAt = [&](int i) {
    return QRect(QPoint((i % kColumns) * spacing.width(), (i / kColumns) * spacing.height()), spacing);
  };

  const bench::Rounds pageRounds = bench::Alternate(
      kRuns,
      [&] {
        return bench::TimedMs([&] {
          QPainter painter(&page);
          QStyleOptionViewItem option;
          for (int i = 0; i < kColumns * kRows; ++i) {
            option.rect = cellAt(i);
            delegate.paint(&painter, option, model.index(i));
          }
        });
      },
      [&] {
        return bench::TimedMs([&] {
          QPainter painter(&page);
          painter.setRenderHint(QPainter::SmoothPixmapTransform);
          for (int i = 0; i < kColumns * kRows; ++i)
            painter.drawImage(StillThumbnailCell(cellAt(i), QSize(120, 90)), *thumbnails[static_cast<std::size_t>(i)]);
        });
      });

  // The stills, each a moving pattern so that no two decode alike.
  platform::ComPtr<IJovMarkerManager> stillMarkers;
  bench::Require(CreateMarkerManager(stillMarkers.ReleaseAndGetAddressOf(), nullptr, nullptr,
                                     platform::WideFromPath(folder / "stills"), L"bench_00000001"),
                 "CreateMarkerManager");
  std::vector<std::vector<unsigned char>> files;
  for (int i = 0; i < kStills; ++i) {
    QImage still(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&still);
    painter.fillRect(still.rect(), QLinearGradient(0, 0, 1920, 1080));
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor::fromHsv(i * 9, 255, 255));
    gradient.setColorAt(1, QColor::fromHsv((i * 9 + 120) % 360, 255, 128));
    painter.fillRect(still.rect(), gradient);
    painter.end();
    const std::filesystem::path path = folder / ("still" + std::to_string(i) + ".jpg");
    still.save(QString::fromStdString(path.string()), "JPG", 90);
    files.push_back(ReadFile(path));
    bench::Require(stillMarkers->AddMarker(JOV_MARKER_TYPE_USER, 0, 0, i, platform::WideFromPath(path).c_str(), 0, -1),
                   "AddMarker");
  }
  const bench::Rounds workerRounds = bench::Alternate(
      kRuns,
      [&] {
        StillThumbnailStore store;
        CStillListThumbnailWorker worker;
        // Fresh dates and no thumbnails, which the marker records keep
        // whatever the store: every round does the whole work.
        for (int i = 0; i < kStills; ++i) {
          JOV_UI_STATE_MARKER_INFO_PTR marker;
          bench::Require(stillMarkers->GetMarker(i, marker), "GetMarker");
          store.StoreFileTime(*marker, SYSTEMTIME{});
          std::lock_guard held(marker->lock);
          marker->thumbnail.reset();
        }
        return bench::TimedMs([&] {
          worker.Start({nullptr, stillMarkers, &store, nullptr, QSize(240, 180), nullptr});
          while (worker.Running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
          worker.Stop();
        });
      },
      [&] {
        std::vector<unsigned char> pixels;
        return bench::TimedMs([&] {
          for (const auto& bytes : files) DecodeQuarter(bytes, pixels);
        });
      });

  std::printf("Still list, 10,000 markers; the machine may be loaded: compare ratios, not figures\n");
  const bench::RoundsTable table("ms", kRuns, 38);
  table.Row("page of 24 items, model and delegate", pageRounds, "plain QPainter of the thumbnails",
            bench::TargetNote(pageRounds.OurMedian(), kPageTargetMs));
  char note[64];
  std::snprintf(note, sizeof note, "target ratio %.1f: %s", kTargetRatio,
                workerRounds.Ratio().median < kTargetRatio ? "met" : "MISSED");
  table.Row("thumbnail worker, 40 stills 1080p", workerRounds, "libjpeg-turbo 1/4 decode", note);
  std::filesystem::remove_all(folder);
  return 0;
}
