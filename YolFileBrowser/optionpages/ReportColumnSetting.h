#pragma once
// The report views' column files ("ReportColumn.xml", "CalendarReportColumn.xml"
// in the data folder): which columns are shown, their widths and the order
// the user dragged them into. A view reads its file over its default column
// list when it makes its list control and writes it when it goes. The file
// layout is the one the player's lists share (common/xml/ColumnSettingFile.h).

#include <string_view>
#include <vector>

#include "JovLogWriter.h"
#include "common/xml/ColumnSettingFile.h"

using REPORT_COLUMN_STATE = COLUMN_SETTING_STATE;

// Applies the file to columns (the view's defaults on entry, in table
// order). shownIds receives the ids of the shown columns in table order;
// headerOrder the header's column order array (for each display position the
// index of the header item shown there), or nothing when the file gives no
// order of exactly the shown columns, so that the header keeps table order.
// A missing or unreadable file leaves the defaults. log may be null. Returns 0.
INT LoadReportColumnSetting(IJovLogWriter* log, std::wstring_view path, std::vector<REPORT_COLUMN_STATE>& columns,
                            std::vector<INT>& shownIds, std::vector<INT>& headerOrder);

// Writes columns with the shown ones first in display order, the rest after
// them in table order. headerItemIds gives each header item's column id,
// headerOrder the header's column order array. log may be null. Returns the
// save's result.
[[nodiscard]] HRESULT SaveReportColumnSetting(IJovLogWriter* log, std::wstring_view path,
                                              const std::vector<REPORT_COLUMN_STATE>& columns,
                                              const std::vector<INT>& headerItemIds,
                                              const std::vector<INT>& headerOrder);
