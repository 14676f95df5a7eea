#include "JovExCopy/exporter/UniqueFileName.h"

#include "JovExCopy/resources/ExCopyStrings.h"
#include "common/CenteredMessageBox.h"
#include "common/FileAccess.h"
#include "platform/text/Format.h"

namespace {

constexpr int kLastNumber = 9999;

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'/') return folder + name;
  return folder + L'/' + name;
}

}  // namespace

HRESULT MakeUniqueFileName(HWND owner, const CJovLog& log, const std::wstring& stillPath,
                           const std::wstring& destFolder, std::wstring& destination) {
  const size_t slash = stillPath.rfind(L'/');
  const std::wstring fileName = slash == std::wstring::npos ? stillPath : stillPath.substr(slash + 1);
  const size_t dot = fileName.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : fileName.substr(dot);

  std::wstring candidate = InFolder(destFolder, fileName);
  for (int number = 1; number <= kLastNumber + 1; ++number) {
    if (!NameTaken(candidate)) {
      destination = candidate;
      return S_OK;
    }
    candidate = InFolder(destFolder, platform::FormatWide(L"%s-%04d%s", stem.c_str(), number, extension.c_str()));
  }
  log.Error(L"file copy failed - file name sequence overflow");
  ShowCenteredMessageBox(owner, LoadExCopyString(kExCopyStringNameSequenceFull), LoadExCopyString(kExCopyStringError),
                         MB_OK | MB_ICONERROR);
  return E_FAIL;
}
