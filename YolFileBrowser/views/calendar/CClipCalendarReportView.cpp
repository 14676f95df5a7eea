/*
 * Turns list rows into clips and back through the document's day or month group tables, where a
 * group adds a header row to the rows of its clips. A refresh sorts the document first, then
 * SetItemCount fixes the group unit and the row count, and after that the selection is put back on
 * the list. Lookups share one cached set of rows, which Rows rebuilds when the document's tables
 * are replaced. A group header takes its text from the date of the group's first clip.
 */
#include "YolFileBrowser/views/calendar/CClipCalendarReportView.h"

#include <QPainter>

#include "common/time/CivilDate.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/text/Format.h"

namespace {

constexpr UINT WM_CLIP_SORT_CHANGED = 0xA00A;
constexpr ClipSortMode kOldestFirst = 2;
constexpr ClipSortMode kNewestFirst = 3;
constexpr QRgb kGroupHeaderColour = 0xFFDCDCEF;

}  // namespace

// Any group type but zero means months; without settings the groups are days.
bool CClipCalendarReportView::ByMonth() const { return settings_ && settings_->GetCalReportGroupType() != 0; }

// The unit comes from byMonth_, not from the setting, so a changed setting takes effect at the
// next SetItemCount and the rows agree with the row count until then. Tables are compared by
// pointer: a new table rebuilds the rows even if its contents are equal, while one edited in place
// would go unnoticed.
const CalendarReportRows* CClipCalendarReportView::Rows() const {
  if (!doc_) return nullptr;
  const std::shared_ptr<const std::vector<INT>> counts = byMonth_ ? doc_->filledMonthCounts : doc_->dayCounts;
  const std::shared_ptr<const std::vector<INT>> starts =
      byMonth_ ? doc_->filledMonthFirstIndexes : doc_->dayFirstIndexes;
  if (counts != rowsCounts_ || starts != rowsStarts_) {
    rowsCounts_ = counts;
    rowsStarts_ = starts;
    rows_ = CalendarReportRows::From(counts, starts);
  }
  return rows_ ? &*rows_ : nullptr;
}

HRESULT CClipCalendarReportView::RowToClip(INT row, BOOL* header, INT* clip) const {
  const CalendarReportRows* rows = Rows();
  const std::optional<CalendarRow> mapped = rows ? rows->RowToClip(row) : std::nullopt;
  *header = mapped && mapped->groupHeader ? TRUE : FALSE;
  *clip = mapped ? mapped->clip : row;
  return mapped ? S_OK : E_FAIL;
}

HRESULT CClipCalendarReportView::ClipIndexToRow(INT clip, INT* row) const {
  const CalendarReportRows* rows = Rows();
  const std::optional<INT> found = rows ? rows->ClipIndexToRow(clip) : std::nullopt;
  *row = found.value_or(clip);
  return found ? S_OK : E_FAIL;
}

// RowToClip succeeds only with a document, so the bounds test after it may read the clip list; the
// order of the conditions matters.
std::optional<ReportRow> CClipCalendarReportView::MapRow(int row) const {
  BOOL header = FALSE;
  INT clip = -1;
  // Tables that disagree with the list map nothing rather than a clip outside it.
  if (FAILED(RowToClip(row, &header, &clip)) || clip < 0 || clip >= static_cast<INT>(doc_->clips->size()))
    return std::nullopt;
  return ReportRow{header != FALSE, clip};
}

int CClipCalendarReportView::RowOfClip(INT clip) const {
  INT row = clip;
  // Without groups the clip is its own row.
  (void)ClipIndexToRow(clip, &row);
  return row;
}

HRESULT CClipCalendarReportView::SetItemCount() {
  // Must come before Rows, which picks the day or month tables by this field.
  byMonth_ = ByMonth();
  const CalendarReportRows* rows = Rows();
  // Without groups no row can be mapped: the view shows none until its
  // refresh groups the list.
  Model().SetRowCount(rows ? rows->RowCount() : 0);
  return rows ? S_OK : E_FAIL;
}

// The mode gives only the direction: anything but oldest first puts the months in descending
// order. The document sorts by its own mode, which stays as it was.
void CClipCalendarReportView::SortClips(ClipSortMode mode) {
  doc_->calendarGrouping = mode == kOldestFirst ? CClipDoc::kMonthsAscending : CClipDoc::kMonthsDescending;
  doc_->Sort(doc_->sortMode);
}

void CClipCalendarReportView::RefreshClips() {
  setFocus();
  StopThreads();
  StartThreads();
  Cache().Clear();
  if (!doc_) return;
  // The selection is held as list indexes, and sorting can give an index to another clip, so it is
  // saved before the sort and restored after it.
  const CClipDoc::SavedSelection saved = doc_->SaveSelection();
  ShowSortMark(kNewestFirst);
  doc_->calendarGrouping = CClipDoc::kMonthsDescending;
  doc_->Sort(doc_->sortMode);
  SetItemCount();
  doc_->RestoreSelection(saved);
  ApplySelectionToList();
  viewport()->update();
}

LRESULT CClipCalendarReportView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The order here is the recording date's whatever the list bar chose.
  if (message == WM_CLIP_SORT_CHANGED) return 0;
  return CClipReportView::OnMessage(message, wParam, lParam);
}

void CClipCalendarReportView::OnHeaderClick(int listColumn) {
  if (Model().ColumnId(listColumn) != kColumnRecDate) {
    RestoreSortIndicator();
    return;
  }
  // A descending mark turns to oldest first; an ascending mark or none turns to newest first.
  ApplySortMode(MarkOf(listColumn) == SortMark::Descending ? kOldestFirst : kNewestFirst);
}

int CClipCalendarReportView::GetTopClipCheckSum() const {
  const std::optional<ReportRow> top = MapRow(rowAt(0));
  if (!top) return -1;
  return (*doc_->clips)[static_cast<size_t>(top->clip)]->GetCheckSum();
}

std::wstring CClipCalendarReportView::GroupText(INT firstClip) const {
  SYSTEMTIME date{};
  const bool read = doc_ && firstClip >= 0 && firstClip < static_cast<INT>(doc_->clips->size()) &&
                    SUCCEEDED((*doc_->clips)[static_cast<size_t>(firstClip)]->GetRecordDate(&date));
  // The date 1 January 1900 counts as no date. A clip of 5 March 2024 gives 2024/03 by month and
  // 2024/03/05 by day.
  if (!read || !civil::IsRecordedDate(date) || (date.wYear == 1900 && date.wMonth == 1 && date.wDay == 1))
    return L"----/--/--";
  if (byMonth_) return platform::FormatWide(L"%04d/%02d", INT{date.wYear}, INT{date.wMonth});
  return platform::FormatWide(L"%04d/%02d/%02d", INT{date.wYear}, INT{date.wMonth}, INT{date.wDay});
}

void CClipCalendarReportView::PaintGroupHeader(QPainter& painter, const QRect& cell, int listColumn, INT firstClip) {
  painter.fillRect(cell, QColor::fromRgb(kGroupHeaderColour));
  // Other columns get the background alone, so the date appears once in the row.
  if (listColumn != 0) return;
  // Made for the first header text and then reused. The size loses its fraction: a scale of 1.25
  // gives 12.
  if (!groupFont_) {
    QFont font;
    CreateScaledUIFont(GetWnd(), font, static_cast<int>(10.0f * scaleX_), 400);
    groupFont_ = font;
  }
  const int margin = static_cast<int>(4.0f * scaleX_);
  const QRect content = cell.adjusted(margin, 0, -margin, 0);
  painter.save();
  painter.setFont(*groupFont_);
  painter.setPen(Qt::black);
  const QString text = QString::fromStdWString(GroupText(firstClip));
  painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(text, Qt::ElideRight, content.width()));
  painter.restore();
}
