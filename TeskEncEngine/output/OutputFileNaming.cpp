/*
 * Passes each call to the shared helper of the same name with kEncodeOutputFileCodes added. That
 * extra argument is what selects the shared overload; without it a call would resolve to the
 * function it stands in and recurse.
 */
#include "TeskEncEngine/output/OutputFileNaming.h"

#include "TeskEncEngine/output/PreparedOutputFile.h"
#include "common/engines/OutputFileNaming.h"

HRESULT MakeOutputFilePath(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber, std::wstring& out) {
  return MakeOutputFilePath(logger, path, overwrite, fileNumber, kEncodeOutputFileCodes, out);
}

HRESULT DeleteOutputFile(ITeskLogger* logger, const wchar_t* path) {
  return DeleteOutputFile(logger, path, kEncodeOutputFileCodes);
}

HRESULT EnsureOutputFolder(ITeskLogger* logger, const wchar_t* path) {
  return EnsureOutputFolder(logger, path, kEncodeOutputFileCodes);
}

HRESULT PrepareOutputFile(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                          PreparedOutputFile& out) {
  return PrepareOutputFile(logger, path, overwrite, fileNumber, kEncodeOutputFileCodes, out);
}
