/*
 * Turns the browser's reader settings into open flags and picks the time limit of a parse from the
 * file's size.
 */
#include "YolImMovieFile/ReaderChoice.h"

#include "RovaFileReader.h"
#include "common/importers/ReaderOpenFlags.h"

namespace {

constexpr LONGLONG kLargeFileBytes = 10737418240LL;
constexpr DWORD kParseTimeLimitMs = 60000;
constexpr DWORD kLargeFileParseTimeLimitMs = 600000;

}  // namespace

UINT MovieReaderOpenFlags(const MovieReaderSettings& settings, bool stillImagesAllowed, const CJovLog& log) {
  if (const wchar_t* chosen = ReaderTypeLogText(settings.readerType)) log.Debug(L"%s", chosen);
  UINT flags = ReaderOpenFlags(settings.readerType, settings.indexMode, settings.timeBasedSeek);
  if (stillImagesAllowed) flags |= RovaOpen_Still;
  return flags;
}

DWORD ParseTimeLimitMs(LONGLONG fileSize) {
  // A file of exactly 10737418240 bytes still gets 60000 ms; one byte more gets 600000 ms.
  return fileSize > kLargeFileBytes ? kLargeFileParseTimeLimitMs : kParseTimeLimitMs;
}
