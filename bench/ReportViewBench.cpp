// The report views over 50,000 clips recorded on 3,000 days, at 1920x1080,
// each beside a plain peer in the same run, the two taking turns round by
// round with the side that goes first changing each round: the warm repaint
// of the report view after each of 200 scroll steps beside QPainter drawing
// the same number of visible texts straight onto an image, one round a step;
// auto-size of the title column beside QFontMetrics measuring the same
// titles from a prepared list, 5 rounds; the information page of 20 full
// clips beside a plain loop that reads the same fields and writes them as
// HTML table rows escaped by QString::toHtmlEscaped, 100 rounds; and a full
// pass of the calendar report's row mapping beside a plain mapping of the
// same rows and clips by binary search over the first row and clip of each
// day, 5 rounds. Each row prints both sides' median milliseconds with their
// spread and the median ratio; the repaint and the information page also
// give each side's 95th percentile.

#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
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
constexpr int kPageRounds = 100;
constexpr int kRounds = 5;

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
  // The image is allocated before the clock starts; setting up the painter and clearing the
  // background are part of the time.
  QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
  return TimedMs([&] {
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), Qt::white);
    const int width = size.width() / columns;
    // A row cut off at the bottom still counts: at a height of 1000 and rows of 30, 34 rows are
    // drawn. Every column repeats the row's one text, so the number of texts is rows times
    // columns. The loop ends early when the texts run out; first indexes texts directly and must
    // not be negative.
    for (int y = 0, row = first; y < size.height() && row < static_cast<int>(texts.size()); y += rowHeight, ++row)
      for (int column = 0; column < columns; ++column)
        painter.drawText(QRect(column * width, y, width, rowHeight), Qt::AlignVCenter | Qt::TextSingleLine,
                         texts[static_cast<size_t>(row)]);
  });
}

std::string P95Note(const bench::Rounds& rounds) {
  char text[64];
  std::snprintf(text, sizeof text, "p95 %.2f against %.2f ms", Percentile(rounds.ours, 0.95),
                Percentile(rounds.peer, 0.95));
  return text;
}

void MeasureReportView(CClipReportView& view, const std::vector<QString>& titles) {
  QScrollBar* bar = view.verticalScrollBar();
  const int rowHeight = view.verticalHeader()->defaultSectionSize();
  // Whichever side goes first in a round takes the view to that round's
  // step, so that both see the same rows.
  int scrolled = -1;
  const auto scrollTo = [&](int step) {
    if (step <= scrolled) return;
    scrolled = step;
    bar->triggerAction(step % 2 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderSingleStepAdd);
    view.viewport()->repaint();
  };
  int oursStep = 0;
  int peerStep = 0;
  const bench::Rounds rounds = bench::Alternate(
      kSteps,
      [&] {
        scrollTo(oursStep++);
        return TimedMs([&] { view.viewport()->repaint(); });
      },
      [&] {
        scrollTo(peerStep++);
        return PaintFloor(titles, view.viewport()->size(), view.rowAt(0), rowHeight, view.Model().columnCount());
      });
  const bench::RoundsTable table("ms", kSteps, 24);
  table.Row("warm repaint", rounds, "QPainter::drawText of as many texts", P95Note(rounds));
}

void MeasureAutoSize(CClipReportView& view, const std::vector<QString>& titles) {
  int widest = 0;
  const QFontMetrics metrics = view.fontMetrics();
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return TimedMs([&] { view.AutoSizeColumn(view.Model().ListColumnOf(kColumnTitle)); }); },
      [&] {
        return TimedMs([&] {
          for (const QString& title : titles) widest = std::max(widest, metrics.horizontalAdvance(title));
        });
      });
  const bench::RoundsTable table("ms", kRounds, 24);
  table.Row("auto-size, " + std::to_string(kClips) + " clips", rounds,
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

void MeasureInformationPage(IYolColumnTable* columns, IYolProductBrowserSetting* product, CBrowserSetting* settings) {
  ClipList clips;
  for (int i = 0; i < 20; ++i) clips.push_back(MakeClip(i, true));
  ClipInfoPageContext context{columns, product, settings, 200, 20, nullptr};
  size_t bytes = 0;
  size_t plainBytes = 0;
  const bench::Rounds rounds = bench::Alternate(
      kPageRounds, [&] { return TimedMs([&] { bytes = BuildClipInformationPage(context, clips).size(); }); },
      [&] { return TimedMs([&] { plainBytes = PlainInformationPage(clips); }); });
  const bench::RoundsTable table("ms", kPageRounds, 24);
  table.Row("information page", rounds,
            "HTML rows by QString::toHtmlEscaped (" + std::to_string(plainBytes) + " against our " +
                std::to_string(bytes) + " bytes)",
            P95Note(rounds));
}

void MeasureCalendarMapping(CClipCalendarReportView& view) {
  const int rows = view.Model().rowCount();
  long long sum = 0;
  const auto ours = [&] {
    return TimedMs([&] {
      for (int row = 0; row < rows; ++row)
        if (const auto mapped = view.MapRow(row)) sum += mapped->clip;
      for (INT clip = 0; clip < kClips; ++clip) sum += view.RowOfClip(clip);
    });
  };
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
  const auto plain = [&] {
    return TimedMs([&] {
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
  };
  const bench::Rounds rounds = bench::Alternate(kRounds, ours, plain);
  // The sums only keep both passes from being left out.
  const volatile long long kept = sum + plainSum;
  static_cast<void>(kept);
  const bench::RoundsTable table("ms", kRounds, 24);
  table.Row("calendar row mapping", rounds,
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
