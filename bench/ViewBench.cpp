// Paints the icon view, the thumbnail list view and the calendar month and
// day views over 50,000 clips recorded over ten years at 1920x1080: 200 line
// and page scroll steps in turn from the top, each position painted with the
// picture cache cold and again warm, p50 and p95 of the line steps' and of
// the page steps' cold paint times apart. Beside each, the floor:
// QImageReader alone decoding as many pictures as one view shows (p50 of 20
// samples). The scroll and the floor take turns for five rounds, the cache
// emptied before each scroll; each row prints the median round with the
// fastest and slowest and the median of the rounds' ratios. Then, without a
// peer, the last round's warm paint times and the resident memory after
// scrolling over the whole list. A few hundred generated JPEGs are shared
// by index.

#include <unistd.h>

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchProduct.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/text/Path.h"

namespace {

namespace fs = std::filesystem;
using bench::Percentile;
using bench::TimedMs;
using platform::ComPtr;

constexpr int kClips = 50000;
constexpr int kPictures = 300;
constexpr int kSteps = 200;
constexpr int kRuns = 5;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A noisy picture, so that decoding costs what a real frame would.
QImage Picture(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(static_cast<quint32>(seed));
  QPainter painter(&image);
  painter.fillRect(image.rect(), QColor::fromHsv(seed * 7 % 360, 120, 160));
  for (int i = 0; i < width * height / 400; ++i)
    painter.fillRect(random.bounded(width), random.bounded(height), 12, 12,
                     QColor::fromRgb(random.generate() | 0xFF000000u));
  return image;
}

std::wstring Name(const char* kind, int index) {
  return std::wstring(kind, kind + std::strlen(kind)) + std::to_wstring(index % kPictures) + L".jpg";
}

std::shared_ptr<ClipList> MakeClips() {
  auto clips = std::make_shared<ClipList>();
  clips->reserve(kClips);
  for (int i = 0; i < kClips; ++i) {
    ComPtr<IYolClipInfo> clip;
    bench::Require(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), "CreateClipInfoEntry");
    ComPtr<IYolClipAdditionalInfo> info;
    bench::Require(CreateClipAdditionalInfo(info.ReleaseAndGetAddressOf()), "CreateClipAdditionalInfo");
    bench::Require(info->SetSingleThumbnail((L"/recordings/" + Name("single", i)).c_str()), "SetSingleThumbnail");
    bench::Require(info->SetMultipleThumbnail((L"/recordings/" + Name("strip", i)).c_str()), "SetMultipleThumbnail");
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    bench::Require(filler->SetTitle((L"Clip " + std::to_wstring(i)).c_str()), "SetTitle");
    // Ten years from 2015, about fifteen clips a day on 28 days of each month.
    const SYSTEMTIME recorded{static_cast<WORD>(2015 + i / (kClips / 10)),
                              static_cast<WORD>(1 + i / (kClips / 120) % 12),
                              0,
                              static_cast<WORD>(1 + i % 28),
                              static_cast<WORD>(i % 24),
                              static_cast<WORD>(i % 60),
                              0,
                              0};
    bench::Require(filler->SetRecordDate(&recorded), "SetRecordDate");
    bench::Require(filler->SetAdditionalInfo(info.Get()), "SetAdditionalInfo");
    clips->push_back(clip);
  }
  return clips;
}

struct StepTimes {
  std::vector<double> cold;
  std::vector<double> warm;
};

// A line step reveals a row of new pictures, a page step a whole view's.
struct ScrollTimes {
  StepTimes line;
  StepTimes page;
};

// kSteps steps from the top, line and page steps in turn: each position
// painted once with its pictures not yet cached, then again from the cache.
ScrollTimes ScrollSteps(CClipThumbIconBaseView& view) {
  QScrollBar* bar = view.verticalScrollBar();
  bar->setValue(0);
  ScrollTimes times;
  for (int step = 0; step < kSteps; ++step) {
    const bool page = step % 2 != 0;
    bar->triggerAction(page ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderSingleStepAdd);
    StepTimes& kind = page ? times.page : times.line;
    for (std::vector<double>* into : {&kind.cold, &kind.warm})
      into->push_back(TimedMs([&] { view.viewport()->repaint(); }));
  }
  return times;
}

// The decode time of the pictures one view of the kind shows at once.
double DecodeFloor(const fs::path& folder, const char* kind, int perStep) {
  std::vector<double> times;
  for (int sample = 0; sample < 20; ++sample) {
    bool read = true;
    times.push_back(TimedMs([&] {
      for (int i = 0; i < perStep && read; ++i) {
        QImageReader reader(QString::fromStdWString(platform::WideFromPath(folder / Name(kind, sample * perStep + i))));
        read = !reader.read().isNull();
      }
    }));
    if (!read) return -1;
  }
  return Percentile(times, 0.5);
}

// False when a picture could not be decoded.
bool Measure(const char* name, const char* kind, const fs::path& thumbnails, IYolProductBrowserSetting* product,
             std::shared_ptr<CClipDoc> doc, std::shared_ptr<CBrowserSetting> settings, QWidget& window,
             const bench::RoundsTable& table) {
  auto* view = dynamic_cast<CClipThumbIconBaseView*>(
      CreateClipView(name, &window, product, doc, settings, nullptr, nullptr, nullptr));
  view->setGeometry(window.rect());
  view->show();
  // The flat views sort the list flat, the calendar views by day with their groups.
  view->RefreshClips();
  view->UpdateLayout();
  QApplication::processEvents();
  // The pictures one view shows: what a first paint puts in the cache.
  view->Cache().Clear();
  view->viewport()->repaint();
  const int perStep = std::max(1, static_cast<int>(view->Cache().Count()));
  // Each round starts from the top with only the first view cached, as the
  // first paint leaves it. Its figures: line p50, line p95, page p50, page p95.
  ScrollTimes times;
  std::vector<double> cold[4];
  const bench::Rounds rounds = bench::Alternate(
      kRuns,
      [&] {
        view->Cache().Clear();
        view->verticalScrollBar()->setValue(0);
        view->viewport()->repaint();
        times = ScrollSteps(*view);
        std::size_t figure = 0;
        for (const StepTimes* steps : {&times.line, &times.page})
          for (const double fraction : {0.5, 0.95}) cold[figure++].push_back(Percentile(steps->cold, fraction));
        return cold[0].back();
      },
      [&] { return DecodeFloor(thumbnails, kind, perStep); });
  if (rounds.Failed()) {
    delete view->GetView();
    return false;
  }

  // Over the whole list: a thousand positions from top to bottom.
  QScrollBar* bar = view->verticalScrollBar();
  for (int position = 0; position <= 1000; ++position) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * position / 1000));
    view->viewport()->repaint();
  }
  const std::string peer = "QImageReader decode of one view's " + std::to_string(perStep) + " pictures, p50";
  std::size_t figure = 0;
  for (const char* step : {"line step", "page step"})
    for (const char* percentile : {"p50", "p95"})
      table.Row(std::string(name) + " " + step + " cold " + percentile, {cold[figure++], rounds.peer}, peer);
  std::printf("%-42s warm p50 %.2f ms, p95 %.2f ms; page steps warm p50 %.2f ms, p95 %.2f ms\n",
              (std::string(name) + " line steps").c_str(), Percentile(times.line.warm, 0.5),
              Percentile(times.line.warm, 0.95), Percentile(times.page.warm, 0.5), Percentile(times.page.warm, 0.95));
  std::printf("%-42s resident after the whole list %.0f MiB (%zu pictures cached)\n", name, ResidentMiB(),
              view->Cache().Count());
  delete view->GetView();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("view-bench-" + std::to_string(::getpid()));
  const fs::path thumbnails = folder / "thumbnails";
  fs::create_directories(thumbnails);
  for (int i = 0; i < kPictures; ++i) {
    Picture(400, 225, i)
        .save(QString::fromStdWString(platform::WideFromPath(thumbnails / Name("single", i))), "JPG", 85);
    Picture(4800, 225, i)
        .save(QString::fromStdWString(platform::WideFromPath(thumbnails / Name("strip", i))), "JPG", 85);
  }
  auto product = ComPtr<bench::BenchProduct>(new bench::BenchProduct(L"", platform::WideFromPath(thumbnails), {}));
  auto settings = std::make_shared<CBrowserSetting>(nullptr, product.Get(), nullptr);
  auto doc = std::make_shared<CClipDoc>(nullptr, product.Get(), settings, nullptr, folder);
  doc->clips = MakeClips();

  QWidget window;
  window.resize(1920, 1080);
  window.show();
  std::printf("%d clips at 1920x1080, %d scroll steps, resident before painting %.0f MiB\n", kClips, kSteps,
              ResidentMiB());
  const bench::RoundsTable table("ms", kRuns, 42);
  for (const auto& [name, kind] : {std::pair{"ClipIconView", "single"},
                                   {"ClipListView", "strip"},
                                   {"ClipCalendarMonthView", "single"},
                                   {"ClipCalendarDateView", "single"}})
    if (!Measure(name, kind, thumbnails, product.Get(), doc, settings, window, table)) {
      std::fprintf(stderr, "QImageReader could not decode the %s pictures\n", kind);
      fs::remove_all(folder);
      return 1;
    }
  fs::remove_all(folder);
  return 0;
}
