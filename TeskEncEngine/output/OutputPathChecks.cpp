/*
 * Tests output paths before they are used and logs the reason for a refusal.
 */
#include "TeskEncEngine/output/OutputPathChecks.h"

#include <sys/stat.h>

#include "platform/text/Utf.h"

bool CheckOutputPathArguments(ITeskLogger* logger, const wchar_t* path, INT fileNumber) {
  if (path && *path && fileNumber >= 0) return true;
  if (logger) logger->ErrorLog(L"invalid output file path : %s, file number : %d", path ? path : L"", fileNumber);
  return false;
}

bool IsRegularOutputFile(ITeskLogger* logger, const wchar_t* path) {
  struct stat info {};
  // lstat looks at a link itself, not its target, so a link to a regular file is refused as well.
  if (lstat(platform::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
  if (logger) logger->ErrorLog(L"output path is not a regular file. %s", path);
  return false;
}
