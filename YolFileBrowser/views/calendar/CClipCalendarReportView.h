#pragma once
// The calendar report view: the report view with its clips always in
// recording-date order, grouped by day or by month ("calReportGroupType")
// under full-width header rows that show the group's date. It keeps its own
// column file, sorts newest first on every refresh, and only its recording
// date header changes the direction; the sort chosen elsewhere does not
// reach it. UI thread only.

#include <QFont>

#include "YolFileBrowser/views/calendar/CalendarReportRows.h"
#include "YolFileBrowser/views/report/CClipReportView.h"

class CClipCalendarReportView : public CClipReportView {
 public:
  explicit CClipCalendarReportView(QWidget* parent = nullptr) : CClipReportView(parent) {}

  void RefreshClips() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnHeaderClick(int listColumn) override;

  // S_OK with the row's clip (a header row's first clip) and whether it is a
  // group header; E_FAIL without groups or past the last, with the row as
  // the clip and no header.
  [[nodiscard]] HRESULT RowToClip(INT row, BOOL* header, INT* clip) const;
  // S_OK with the clip's row; E_FAIL without groups or past the last, with the clip as the row.
  [[nodiscard]] HRESULT ClipIndexToRow(INT clip, INT* row) const;

  std::optional<ReportRow> MapRow(int row) const override;
  int RowOfClip(INT clip) const override;
  // The check sum of the top visible row's clip (a header row's first clip); -1 when none.
  int GetTopClipCheckSum() const;
  // The rows of the document's groups in the chosen unit; null while the document has no groups.
  const CalendarReportRows* Rows() const;
  // The text of a group header row for the group's first clip.
  std::wstring GroupText(INT firstClip) const;

 protected:
  HRESULT SetItemCount() override;
  void SortClips(ClipSortMode mode) override;
  std::wstring GetColumnFileName() const override { return L"CalendarReportColumn.xml"; }
  void PaintGroupHeader(QPainter& painter, const QRect& cell, int listColumn, INT firstClip) override;

 private:
  bool ByMonth() const;

  std::optional<QFont> groupFont_;
  // The group unit read at the last item count, and the rows of the tables
  // last seen: every row lookup would otherwise read the setting and check
  // the tables again. The held tables keep their addresses from being reused.
  bool byMonth_ = false;
  mutable std::shared_ptr<const std::vector<INT>> rowsCounts_;
  mutable std::shared_ptr<const std::vector<INT>> rowsStarts_;
  mutable std::optional<CalendarReportRows> rows_;
};
