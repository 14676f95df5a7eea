// Built by a test, not with the tree: a narrow string given for a wide %s
// must not compile, through the log entry point and the formatter alike.

#include "common/log/RovaLog.h"
#include "platform/text/Format.h"

void LogAPath(const CRovaLog& log, const char* narrowPath, const wchar_t* widePath) {
#ifdef MATCHING_ARGUMENTS
  log.Warn(L"CreateFile(%s) failed", widePath);
  platform::FormatWide(L"%s", widePath);
  (void)narrowPath;
#else
  log.Warn(L"CreateFile(%s) failed", narrowPath);
  (void)widePath;
#endif
}
