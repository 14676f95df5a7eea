// The report views over 50,000 clips recorded on 3,000 days, at 1920x1080:
// the warm repaint of the report view over 200 scroll steps (p50, p95)
// beside QPainter drawing the same number of visible texts straight onto an
// image; auto-size of the title column beside QFontMetrics measuring the
// same titles from a prepared list; the information page of 20 full clips
// beside a plain loop that reads the same fields and writes them as HTML
// table rows escaped by QString::toHtmlEscaped; and a full pass of the
// calendar report's row mapping beside a plain mapping of the same rows and
// clips by binary search over the first row and clip of each day. All in the
// same run; one table of ours, the peer and the ratio.

#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchProduct.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipMedicalInfo.h"
#include "YolFileBrowser/document/ClipInfoPage.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/views/calendar/CClipCalendarReportView.h"
#include "YolFileBrowser/views/report/CClipReportView.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"

namespace {

namespace fs = std::filesystem;
using bench::Percentile;
using bench::TimedMs;
using platform::ComPtr;

constexpr int kClips = 50000;
constexpr int kDays = 3000;
constexpr int kSteps = 200;

ComPtr<IYolClipInfo> MakeClip(int i, bool medical) {
  ComPtr<IYolClipInfo> clip;
  bench::Require(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), "CreateClipInfoEntry");
  ComPtr<IYolClipAdditionalInfo> info;
  bench::Require(CreateClipAdditionalInfo(info.ReleaseAndGetAddressOf()), "CreateClipAdditionalInfo");
  info->SetLabel(i % 3 == 0 ? 0x80000000u : 0u);
  bench::Require(info->SetComment((L"Comment of clip " + std::to_wstring(i)).c_str()), "SetComment");
  const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  bench::Require(filler->SetTitle((L"Clip title number " + std::to_wstring(i)).c_str()), "SetTitle");
  bench::Require(filler->SetProjectPath((L"/recordings/day" + std::to_wstring(i % kDays) + L"/clip.hdx").c_str()),
                 "SetProjectPath");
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
  bench::Require(filler->SetRecordDate(&recorded), "SetRecordDate");
  bench::Require(filler->SetAdditionalInfo(info.Get()), "SetAdditionalInfo");
  if (medical) {
    ComPtr<IYolClipMedicalInfo> patient;
    bench::Require(CreateClipMedicalInfo(patient.ReleaseAndGetAddressOf()), "CreateClipMedicalInfo");
    bench::Require(patient->SetPatientID(L"P-000123"), "SetPatientID");
    bench::Require(patient->SetPatientName(L"Ito Hana"), "SetPatientName");
    bench::Require(patient->SetDepartment(L"Orthopaedics"), "SetDepartment");
    bench::Require(patient->SetOperatingSurgeon1(L"Dr. A"), "SetOperatingSurgeon1");
    bench::Require(patient->SetRemark1(L"first & <second>"), "SetRemark1");
    filler->SetMedicalInfo(patient.Get());
  }
  return clip;
}

// The same rows' cells as texts prepared beforehand, painted straight onto an image.
double PaintFloor(const std::vector<QString>& texts, QSize size, int first, int rowHeight, int columns) {
  QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
  return TimedMs([&] {
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), Qt::white);
    const int width = size.width() / columns;
    for (int y = 0, row = first; y < size.height() && row < static_cast<int>(texts.size()); y += rowHeight, ++row)
      for (int column = 0; column < columns; ++column)
        painter.drawText(QRect(column * width, y, width, rowHeight), Qt::AlignVCenter | Qt::TextSingleLine,
                         texts[static_cast<size_t>(row)]);
  });
}

void MeasureReportView(CClipReportView& view, const std::vector<QString>& titles, const bench::Table& table) {
  QScrollBar* bar = view.verticalScrollBar();
  std::vector<double> warm;
  std::vector<double> floor;
  const int rowHeight = view.verticalHeader()->defaultSectionSize();
  for (int step = 0; step < kSteps; ++step) {
    bar->triggerAction(step % 2 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderSingleStepAdd);
    view.viewport()->repaint();
    warm.push_back(TimedMs([&] { view.viewport()->repaint(); }));
    floor.push_back(PaintFloor(titles, view.viewport()->size(), view.rowAt(0), rowHeight, view.Model().columnCount()));
  }
  const char* const peer = "QPainter::drawText of as many texts";
  table.Row("warm repaint p50", Percentile(warm, 0.5), Percentile(floor, 0.5), peer);
  table.Row("warm repaint p95", Percentile(warm, 0.95), Percentile(floor, 0.95), peer);
}

void MeasureAutoSize(CClipReportView& view, const std::vector<QString>& titles, const bench::Table& table) {
  const double ours = TimedMs([&] { view.AutoSizeColumn(view.Model().ListColumnOf(kColumnTitle)); });
  int widest = 0;
  const QFontMetrics metrics = view.fontMetrics();
  const double plain = TimedMs([&] {
    for (const QString& title : titles) widest = std::max(widest, metrics.horizontalAdvance(title));
  });
  table.Row("auto-size, " + std::to_string(kClips) + " clips", ours, plain,
            "QFontMetrics of the prepared titles (widest " + std::to_string(widest) + ")");
}

// The same fields as HTML table rows in the same markup, read through the
// clip's interfaces; empty medical texts are left out.
std::size_t PlainInformationPage(const ClipList& clips) {
  using MedicalText = LPCWSTR (IYolClipMedicalInfo::*)();
  static constexpr std::pair<const char*, MedicalText> kMedical[] = {
      {"Patient name", &IYolClipMedicalInfo::GetPatientName},
      {"Patient name (kana)", &IYolClipMedicalInfo::GetPatientNameKana},
      {"Patient ID", &IYolClipMedicalInfo::GetPatientID},
      {"Department", &IYolClipMedicalInfo::GetDepartment},
      {"Order ID", &IYolClipMedicalInfo::GetOrderID},
      {"Disease", &IYolClipMedicalInfo::GetDiseaseName},
      {"Surgical item", &IYolClipMedicalInfo::GetSurgicalItem},
      {"Surgical site", &IYolClipMedicalInfo::GetSurgicalSite},
      {"Procedure", &IYolClipMedicalInfo::GetOperativeProcedure},
      {"Surgeon 1", &IYolClipMedicalInfo::GetOperatingSurgeon1},
      {"Surgeon 2", &IYolClipMedicalInfo::GetOperatingSurgeon2},
      {"Anesthesiologist 1", &IYolClipMedicalInfo::GetAnesthesiologist1},
      {"Operation room", &IYolClipMedicalInfo::GetOperationRoom},
      {"Remark 1", &IYolClipMedicalInfo::GetRemark1},
      {"Remark 2", &IYolClipMedicalInfo::GetRemark2},
  };
  QString html = QStringLiteral("<html><body><font>");
  const auto row = [&html](const char* caption, const QString& value) {
    html += QStringLiteral("<tr><td width=\"200\">") + QLatin1String(caption) +
            QStringLiteral("<td style=\"word-break: break-all;\">") + value.toHtmlEscaped() + QStringLiteral("</tr>");
  };
  const auto text = [](const wchar_t* value) { return QString::fromWCharArray(value ? value : L""); };
  for (const auto& clip : clips) {
    html += QStringLiteral("<table border=\"1\" frame=\"void\" rules=\"none\"><tbody>");
    row("Title", text(clip->GetTitle()));
    SYSTEMTIME date{};
    bench::Require(clip->GetRecordDate(&date), "GetRecordDate");
    row("Recorded", QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", int{date.wYear}, int{date.wMonth},
                                      int{date.wDay}, int{date.wHour}, int{date.wMinute}, int{date.wSecond}));
    const LONG seconds = clip->GetDuration();
    row("Duration",
        QString::asprintf("%02d:%02d:%02d", int{seconds / 3600}, int{seconds / 60 % 60}, int{seconds % 60}));
    row("Chapters", QString::number(clip->GetChapterCount()));
    row("Path", text(clip->GetProjectPath()));
    if (const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip.Get())) {
      row("Label", QString::number(info->GetLabel()));
      row("Comment", text(info->GetComment()));
    }
    if (const auto patient = platform::QueryAs<IYolClipMedicalInfo>(clip.Get())) {
      for (const auto& [caption, getter] : kMedical) {
        const QString value = text((patient.Get()->*getter)());
        if (!value.isEmpty()) row(caption, value);
      }
      row("Sex", QString::number(patient->GetSex()));
    }
    html += QStringLiteral("</tbody></table>");
  }
  html += QStringLiteral("</font></body></html>");
  return static_cast<std::size_t>(html.toUtf8().size());
}

void MeasureInformationPage(IYolColumnTable* columns, IYolProductBrowserSetting* product, CBrowserSetting* settings,
                            const bench::Table& table) {
  ClipList clips;
  for (int i = 0; i < 20; ++i) clips.push_back(MakeClip(i, true));
  ClipInfoPageContext context{columns, product, settings, 200, 20, nullptr};
  std::vector<double> ours;
  std::vector<double> plain;
  size_t bytes = 0;
  size_t plainBytes = 0;
  for (int round = 0; round < 100; ++round) {
    ours.push_back(TimedMs([&] { bytes = BuildClipInformationPage(context, clips).size(); }));
    plain.push_back(TimedMs([&] { plainBytes = PlainInformationPage(clips); }));
  }
  table.Row("information page p50", Percentile(ours, 0.5), Percentile(plain, 0.5),
            "HTML rows by QString::toHtmlEscaped (" + std::to_string(plainBytes) + " against our " +
                std::to_string(bytes) + " bytes)");
  table.Row("information page p95", Percentile(ours, 0.95), Percentile(plain, 0.95), "the same");
}

void MeasureCalendarMapping(CClipCalendarReportView& view, const bench::Table& table) {
  const int rows = view.Model().rowCount();
  long long sum = 0;
  const double ours = TimedMs([&] {
    for (int row = 0; row < rows; ++row)
      if (const auto mapped = view.MapRow(row)) sum += mapped->clip;
    for (INT clip = 0; clip < kClips; ++clip) sum += view.RowOfClip(clip);
  });
  // The plain mapping: a heading row and then its clips for each day, found
  // by binary search over the first row and first clip of every day.
  std::vector<INT> firstRow, firstClip;
  for (int day = 0, row = 0, clip = 0; day < kDays; ++day) {
    firstRow.push_back(row);
    firstClip.push_back(clip);
    const int clipsOfDay = kClips / kDays + (day < kClips % kDays ? 1 : 0);
    row += 1 + clipsOfDay;
    clip += clipsOfDay;
  }
  long long plainSum = 0;
  const double plain = TimedMs([&] {
    for (int row = 0; row < rows; ++row) {
      const auto day = std::upper_bound(firstRow.begin(), firstRow.end(), row) - firstRow.begin() - 1;
      if (row != firstRow[static_cast<size_t>(day)])
        plainSum += firstClip[static_cast<size_t>(day)] + row - firstRow[static_cast<size_t>(day)] - 1;
    }
    for (INT clip = 0; clip < kClips; ++clip) {
      const auto day = std::upper_bound(firstClip.begin(), firstClip.end(), clip) - firstClip.begin() - 1;
      plainSum += firstRow[static_cast<size_t>(day)] + 1 + clip - firstClip[static_cast<size_t>(day)];
    }
  });
  // The sums only keep both passes from being left out.
  const volatile long long kept = sum + plainSum;
  static_cast<void>(kept);
  table.Row("calendar row mapping", ours, plain,
            "binary search over " + std::to_string(kDays) + " day groups, " + std::to_string(rows) + " rows");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("report-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  auto product = ComPtr<bench::BenchProduct>(
      new bench::BenchProduct(platform::WideFromPath(folder), platform::WideFromPath(folder), {0, 4, 16}));
  auto settings = std::make_shared<CBrowserSetting>(nullptr, product.Get(), nullptr);
  ComPtr<IYolColumnTable> table;
  bench::Require(CreateColumnTable(nullptr, product.Get(), table.ReleaseAndGetAddressOf()), "CreateColumnTable");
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
  std::printf("%d clips on %d days at 1920x1080, %d scroll steps\n", kClips, kDays, kSteps);
  const bench::Table results("ms", 24);
  MeasureReportView(*report, titles, results);
  MeasureAutoSize(*report, titles, results);
  delete report;

  MeasureInformationPage(table.Get(), product.Get(), settings.get(), results);

  auto* calendar = static_cast<CClipCalendarReportView*>(
      CreateClipView("ClipCalendarReportView", &window, product.Get(), doc, settings, table.Get(), nullptr, nullptr));
  calendar->RefreshClips();
  MeasureCalendarMapping(*calendar, results);
  delete calendar;
  fs::remove_all(folder);
  return 0;
}
