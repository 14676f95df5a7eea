#include "TeskDBJobRegister/jobregister/DeferredLog.h"

void DeferredLog::Flush(ITeskLogger* host, CDBLogger* jobLog) {
  for (const auto& [type, text] : lines_) {
    if (host) {
      switch (type) {
        case CDBLogger::Debug:
          host->DebugLog(L"%s", text.c_str());
          break;
        case CDBLogger::Info:
          host->InfoLog(L"%s", text.c_str());
          break;
        case CDBLogger::Warn:
          host->WarnLog(L"%s", text.c_str());
          break;
        case CDBLogger::Error:
          host->ErrorLog(L"%s", text.c_str());
          break;
      }
    }
    // A row that is not written has told the host logger why.
    if (jobLog && type == CDBLogger::Error) (void)jobLog->WriteLogRow(type, text);
  }
  lines_.clear();
}
