/*
 * Reads a file's head block, refuses a file whose size or content is missing, and derives the
 * checksum from the block, importer id and path.
 */
#include "YolImMovieFile/MovieCheckSum.h"

#include <string>

#include "common/importers/ClipCheckSum.h"
#include "common/log/UrlForLog.h"

HRESULT CalculateMovieCheckSum(std::wstring_view importerName, std::wstring_view idText, std::wstring_view path,
                               const CJovLog& log, MovieCheckSum& result) {
  // A string_view need not end in a null, which %s relies on.
  const std::wstring name(importerName);
  const std::wstring pathText(path);
  log.Debug(L"[%s] calculate checksum. file : %s", name.c_str(), PathForLog(pathText.c_str()).c_str());
  clipsum::HeadBlock block;
  if (FAILED(clipsum::ReadHeadBlock(path, block, log))) return E_FAIL;
  if (block.fileSize < 0) {
    // A size that cannot be read is not taken for an empty file.
    log.Warn(L"file size is unknown");
    return E_FAIL;
  }
  if (block.fileSize == 0) {
    log.Warn(L"file size is zero");
    return E_FAIL;
  }
  // The size is known to be positive here, yet no byte was read.
  if (block.length == 0) {
    log.Warn(L"movie file checksum error");
    return E_FAIL;
  }
  // Written only after the last check, so a failed call leaves result unchanged.
  result.fileSize = block.fileSize;
  result.checkSum = clipsum::HeadCheckSum(block, idText, path, L"");
  log.Debug(L"movie file checksum %08x", static_cast<unsigned>(result.checkSum));
  return S_OK;
}
