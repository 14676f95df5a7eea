#include "JovExCopy/exporter/UniqueFileName.h"

#include "JovExCopy/resources/ExCopyStrings.h"
#include "common/files/NumberedFileName.h"
#include "common/ui/CenteredMessageBox.h"

HRESULT MakeUniqueFileName(HWND owner, const CJovLog& log, const std::wstring& stillPath,
                           const std::wstring& destFolder, std::wstring& destination) {
  const FileNameParts parts = SplitFileName(stillPath);
  // destination is written only when a free name exists; on overflow the caller's string keeps its
  // old value.
  if (const auto free = FirstFreeNumberedName(destFolder, parts.stem, parts.extension)) {
    destination = *free;
    return S_OK;
  }
  log.Error(L"file copy failed - file name sequence overflow");
  ShowCenteredMessageBox(owner, LoadExCopyString(kExCopyStringNameSequenceFull), LoadExCopyString(kExCopyStringError),
                         MB_OK | MB_ICONERROR);
  return E_FAIL;
}
