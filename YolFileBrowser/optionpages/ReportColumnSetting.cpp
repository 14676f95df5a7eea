/*
 * Binds the shared column file code to the report views' own file kind, so that loading and saving
 * agree on the format.
 */
#include "YolFileBrowser/optionpages/ReportColumnSetting.h"

#include "common/log/JovLog.h"

namespace {

constexpr COLUMN_SETTING_FILE_KIND kReportColumnFile{"http://schemas.zarvo.invalid/Fernhill/ReportColumnSetting",
                                                     "columnIndex"};

}  // namespace

INT LoadReportColumnSetting(IJovLogWriter* log, std::wstring_view path, std::vector<REPORT_COLUMN_STATE>& columns,
                            std::vector<INT>& shownIds, std::vector<INT>& headerOrder) {
  // The caller is not told of a failure: it gets 0 all the same, and only the log line shows that
  // the defaults stand.
  if (FAILED(LoadColumnSettingFile(log, path, kReportColumnFile, columns, shownIds, headerOrder)))
    CJovLog(log).Info(L"column setting file couldn't be found. reset columen setting");
  return 0;
}

HRESULT SaveReportColumnSetting(IJovLogWriter* log, std::wstring_view path,
                                const std::vector<REPORT_COLUMN_STATE>& columns, const std::vector<INT>& headerItemIds,
                                const std::vector<INT>& headerOrder) {
  // Unlike loading, a failure here reaches the caller.
  return SaveColumnSettingFile(log, path, kReportColumnFile, columns, headerItemIds, headerOrder);
}
