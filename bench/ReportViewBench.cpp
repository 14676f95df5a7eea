// The report views over 50,000 clips recorded on 3,000 days, at 1920x1080:
// the warm repaint of the report view over 200 scroll steps (p50, p95)
// beside painting the same visible texts straight onto an image; auto-size
// of the title column beside measuring the same titles from a prepared
// list; the information page of 20 full clips beside joining the same
// texts; and a full pass of the calendar report's row mapping beside a
// plain pass over a vector of the same size. All in the same run.

#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolClipMedicalInfo.h"
#include "YolFileBrowser/document/ClipInfoPage.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/views/ClipViewTable.h"
#include "YolFileBrowser/views/calendar/CClipCalendarReportView.h"
#include "YolFileBrowser/views/report/CClipReportView.h"
#include "YolProductSetting.h"
#include "common/CClipAdditionalInfo.h"
#include "common/CClipInfoEntry.h"
#include "common/CClipMedicalInfo.h"
#include "platform/com/ComObject.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::ComPtr;

constexpr int kClips = 50000;
constexpr int kDays = 3000;
constexpr int kSteps = 200;

class BenchProduct final : public platform::ComObject<IYolProductBrowserSetting> {
 public:
  explicit BenchProduct(std::wstring data) : data_(std::move(data)) {}
  const wchar_t* GetProductName() override { return L"Bench"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() override { return L""; }
  const wchar_t* GetExeFileName() override { return L""; }
  const wchar_t* GetDataFolder() override { return data_.c_str(); }
  const wchar_t* GetTempFolder() override { return L""; }
  const wchar_t* GetSettingsFileName() override { return L"BrowserSettings.xml"; }
  const wchar_t* GetBrowserThumbnailFolder() override { return data_.c_str(); }
  const wchar_t* GetIdentityString() override { return L""; }
  const wchar_t* GetEditorExeName() override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() override { return L""; }
  BOOL IsFeatureEnabled(INT id) override { return id == 0 || id == 4 || id == 16 ? TRUE : FALSE; }

 private:
  std::wstring data_;
};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

template <typename Work>
double Timed(Work work) {
  const Clock::time_point start = Clock::now();
  work();
  return Milliseconds(Clock::now() - start);
}

ComPtr<IYolClipInfo> MakeClip(int i, bool medical) {
  ComPtr<IYolClipInfo> clip;
  CreateClipInfoEntry(clip.ReleaseAndGetAddressOf());
  ComPtr<IYolClipAdditionalInfo> info;
  CreateClipAdditionalInfo(info.ReleaseAndGetAddressOf());
  info->SetLabel(i % 3 == 0 ? 0x80000000u : 0u);
  info->SetComment((L"Comment of clip " + std::to_wstring(i)).c_str());
  const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  filler->SetTitle((L"Clip title number " + std::to_wstring(i)).c_str());
  filler->SetProjectPath((L"/recordings/day" + std::to_wstring(i % kDays) + L"/clip.hdx").c_str());
  filler->SetDuration(60 + i % 3600);
  // 3,000 days from 2010 on, about seventeen clips a day.
  const int day = i % kDays;
  const SYSTEMTIME recorded{static_cast<WORD>(2010 + day / 336),
                            static_cast<WORD>(1 + day / 28 % 12),
                            0,
                            static_cast<WORD>(1 + day % 28),
                            static_cast<WORD>(i % 24),
                            static_cast<WORD>(i % 60),
                            0,
                            0};
  filler->SetRecordDate(&recorded);
  filler->SetAdditionalInfo(info.Get());
  if (medical) {
    ComPtr<IYolClipMedicalInfo> patient;
    CreateClipMedicalInfo(patient.ReleaseAndGetAddressOf());
    patient->SetPatientID(L"P-000123");
    patient->SetPatientName(L"Ito Hana");
    patient->SetDepartment(L"Orthopaedics");
    patient->SetOperatingSurgeon1(L"Dr. A");
    patient->SetRemark1(L"first & <second>");
    filler->SetMedicalInfo(patient.Get());
  }
  return clip;
}

// The same rows' cells as texts prepared beforehand, painted straight onto an image.
double PaintFloor(const std::vector<QString>& texts, QSize size, int first, int rowHeight, int columns) {
  QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
  return Timed([&] {
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), Qt::white);
    const int width = size.width() / columns;
    for (int y = 0, row = first; y < size.height() && row < static_cast<int>(texts.size()); y += rowHeight, ++row)
      for (int column = 0; column < columns; ++column)
        painter.drawText(QRect(column * width, y, width, rowHeight), Qt::AlignVCenter | Qt::TextSingleLine,
                         texts[static_cast<size_t>(row)]);
  });
}

void MeasureReportView(CClipReportView& view, const std::vector<QString>& titles) {
  QScrollBar* bar = view.verticalScrollBar();
  std::vector<double> warm;
  std::vector<double> floor;
  const int rowHeight = view.verticalHeader()->defaultSectionSize();
  for (int step = 0; step < kSteps; ++step) {
    bar->triggerAction(step % 2 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderSingleStepAdd);
    view.viewport()->repaint();
    warm.push_back(Timed([&] { view.viewport()->repaint(); }));
    floor.push_back(PaintFloor(titles, view.viewport()->size(), view.rowAt(0), rowHeight, view.Model().columnCount()));
  }
  std::printf("report view, warm repaint: p50 %.2f ms, p95 %.2f ms; plain painting of as many texts: p95 %.2f ms\n",
              Percentile(warm, 0.5), Percentile(warm, 0.95), Percentile(floor, 0.95));
}

void MeasureAutoSize(CClipReportView& view, const std::vector<QString>& titles) {
  const double ours = Timed([&] { view.AutoSizeColumn(view.Model().ListColumnOf(kColumnTitle)); });
  int widest = 0;
  const QFontMetrics metrics = view.fontMetrics();
  const double plain = Timed([&] {
    for (const QString& title : titles) widest = std::max(widest, metrics.horizontalAdvance(title));
  });
  std::printf("auto-size over %d clips: %.1f ms; measuring the prepared titles: %.1f ms (widest %d)\n", kClips, ours,
              plain, widest);
}

void MeasureInformationPage(IYolColumnTable* table, IYolProductBrowserSetting* product, CBrowserSetting* settings) {
  ClipList clips;
  for (int i = 0; i < 20; ++i) clips.push_back(MakeClip(i, true));
  ClipInfoPageContext context{table, product, settings, 200, 20, nullptr};
  std::vector<double> ours;
  std::vector<double> plain;
  size_t bytes = 0;
  for (int round = 0; round < 100; ++round) {
    ours.push_back(Timed([&] { bytes = BuildClipInformationPage(context, clips).size(); }));
    plain.push_back(Timed([&] {
      std::wstring joined;
      for (const auto& clip : clips) {
        joined += clip->GetTitle();
        joined += clip->GetProjectPath();
        joined += platform::QueryAs<IYolClipAdditionalInfo>(clip.Get())->GetComment();
      }
      bytes += joined.size() == 0 ? 1 : 0;
    }));
  }
  std::printf("information page of 20 full clips (%zu bytes): p50 %.3f ms, p95 %.3f ms; joining their texts: %.3f ms\n",
              bytes, Percentile(ours, 0.5), Percentile(ours, 0.95), Percentile(plain, 0.5));
}

void MeasureCalendarMapping(CClipCalendarReportView& view) {
  const int rows = view.Model().rowCount();
  long long sum = 0;
  const double ours = Timed([&] {
    for (int row = 0; row < rows; ++row)
      if (const auto mapped = view.MapRow(row)) sum += mapped->clip;
    for (INT clip = 0; clip < kClips; ++clip) sum += view.RowOfClip(clip);
  });
  std::vector<INT> plainData(static_cast<size_t>(rows + kClips));
  std::iota(plainData.begin(), plainData.end(), 0);
  const double plain = Timed([&] { sum += std::accumulate(plainData.begin(), plainData.end(), 0LL); });
  std::printf(
      "calendar report mapping, %d rows and %d clips in %d days: %.2f ms; plain pass over as many: %.3f ms "
      "(%lld)\n",
      rows, kClips, kDays, ours, plain, sum);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("report-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  auto product = ComPtr<BenchProduct>(new BenchProduct(folder.wstring()));
  auto settings = std::make_shared<CBrowserSetting>(nullptr, product.Get(), nullptr);
  ComPtr<IYolColumnTable> table;
  CreateColumnTable(nullptr, product.Get(), table.ReleaseAndGetAddressOf());
  auto doc = std::make_shared<CClipDoc>(nullptr, product.Get(), settings, table.Get(), folder);
  auto clips = std::make_shared<ClipList>();
  for (int i = 0; i < kClips; ++i) clips->push_back(MakeClip(i, false));

  std::vector<QString> titles;
  for (const auto& clip : *clips) titles.push_back(QString::fromWCharArray(clip->GetTitle()));

  QWidget window;
  window.resize(1920, 1080);
  window.show();
  auto* report = static_cast<CClipReportView*>(
      CreateClipView("ClipReportView", &window, product.Get(), doc, settings, table.Get(), nullptr, nullptr));
  report->setGeometry(window.rect());
  report->show();
  report->SetClipDoc(clips, TRUE);
  report->RefreshClips();
  QApplication::processEvents();
  MeasureReportView(*report, titles);
  MeasureAutoSize(*report, titles);
  delete report;

  MeasureInformationPage(table.Get(), product.Get(), settings.get());

  auto* calendar = static_cast<CClipCalendarReportView*>(
      CreateClipView("ClipCalendarReportView", &window, product.Get(), doc, settings, table.Get(), nullptr, nullptr));
  calendar->RefreshClips();
  MeasureCalendarMapping(*calendar);
  delete calendar;
  fs::remove_all(folder);
  return 0;
}
