#include "YolImMovieFile/ReaderChoice.h"

#include "RovaFileReader.h"

namespace {

constexpr LONGLONG kLargeFileBytes = 10737418240LL;
constexpr DWORD kParseTimeLimitMs = 60000;
constexpr DWORD kLargeFileParseTimeLimitMs = 600000;

UINT BaseFlags(INT readerType, const CJovLog& log) {
  switch (readerType) {
    case 0:
      log.Debug(L"use MainConcept old file reader");
      return RovaOpen_OldSdkReaderFirst;
    case 1:
      log.Debug(L"use MainConcept new file reader");
      return 0;
    case 2:
      log.Debug(L"use NVDEC file reader");
      return RovaOpen_Nvdec;
    case 3:
      log.Debug(L"use QSV file reader");
      return RovaOpen_QuickSync;
    case 4:
      log.Debug(L"use MainConcept native file reader");
      return RovaOpen_LowLevelFirst;
    default:
      return 0;
  }
}

}  // namespace

UINT MovieReaderOpenFlags(const MovieReaderSettings& settings, bool stillImagesAllowed, const CJovLog& log) {
  UINT flags = BaseFlags(settings.readerType, log);
  if (settings.timeBasedSeek != 0) flags |= RovaOpen_TimeAddressed;
  if (settings.indexMode == 0) flags |= RovaOpen_NoIndexMode;
  if (stillImagesAllowed) flags |= RovaOpen_Still;
  return flags;
}

DWORD ParseTimeLimitMs(LONGLONG fileSize) {
  return fileSize > kLargeFileBytes ? kLargeFileParseTimeLimitMs : kParseTimeLimitMs;
}
