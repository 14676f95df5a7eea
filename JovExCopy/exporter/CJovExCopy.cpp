#include "JovExCopy/exporter/CJovExCopy.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <cstdint>

#include "JovExCopy/exporter/UniqueFileName.h"
#include "JovExCopy/resources/ExCopyStrings.h"
#include "JovExEncode/destination/ExportDestFolder.h"
#include "common/files/ChunkedFileCopy.h"
#include "common/files/FileAccess.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"

namespace {

const GUID kCopyExporterId = platform::MakeGuid("F9C72B87-B807-4095-A7C4-482CD551D12A");

// The folder's attributes as Windows reports them: -1 when it cannot be
// read, FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL.
int AttributesOf(const std::wstring& path) {
  FileFacts facts;
  if (PathFacts(path, facts) != 0) return -1;
  // The log prints these in decimal, so a folder shows as 16 and a file as 128.
  return facts.folder ? 0x10 : 0x80;
}

}  // namespace

CJovExCopy::CJovExCopy(IJovProductPlayerSetting* product, IJovLogWriter* log) : product_(product), log_(log) {}

// Only missing settings make this fail; the loaded texts are not checked.
HRESULT CJovExCopy::Init() {
  localizedName_ = LoadExCopyString(kExCopyStringName);
  description_ = LoadExCopyString(kExCopyStringDescription);
  settings_ = CreateExSetting(log_.Get(), ExporterSettingPath(product_.Get(), L"JovExCopy"), kCopyExSetting);
  return settings_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJovExCopy::GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept {
  return platform::WriteOut(
      out, {kCopyExporterId, L"CopyExporter", localizedName_.c_str(), description_.c_str(), JOV_EXPORTER_KIND_STILL});
}

HRESULT CJovExCopy::GetIcon(int size, QIcon* out) noexcept {
  if (!out) return E_POINTER;
  if (size != JOV_EXPORTER_ICON_SMALL && size != JOV_EXPORTER_ICON_LARGE) return S_OK;
  return platform::GuardResult([&] {
    const int side = size == JOV_EXPORTER_ICON_SMALL ? 16 : 32;
    *out = QIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(side, side));
    return S_OK;
  });
}

HRESULT CJovExCopy::ReleaseIcon(QIcon*) noexcept { return S_OK; }

HRESULT CJovExCopy::SetCallback(IJovFixedDestFolderCallback* callback) noexcept {
  if (fixedDestFolder_.Get() != callback) fixedDestFolder_ = platform::ComPtr<IJovFixedDestFolderCallback>(callback);
  return S_OK;
}

HRESULT CJovExCopy::ChooseDestFolder(HWND owner, std::wstring& folder, ExportShareSession& session) {
  ExportDestination destination;
  destination.page = owner;
  destination.log = log_;
  // The settings are lent as a raw pointer for this call; settings_ keeps ownership.
  destination.settings = settings_.get();
  destination.fixedDestinations = fixedDestFolder_.Get();
  return ChooseStillDestFolder(destination, LoadExCopyString(kExCopyStringFolderPickerTitle), folder, session);
}

HRESULT CJovExCopy::CopyStill(HWND owner, const wchar_t* stillPath, const std::wstring& folder) {
  log_.Info(L"copy source file : %s", stillPath);
  std::wstring target;
  // Without a target name nothing is copied, and this method adds no message of its own.
  if (FAILED(MakeUniqueFileName(owner, log_, stillPath, folder, target))) return E_FAIL;
  const int failure = CopyFileInChunks(platform::PathFromWide(stillPath), platform::PathFromWide(target),
                                       ChunkedCopyOptions{}, [](std::uint64_t, std::uint64_t) { return true; });
  if (failure == 0) {
    log_.Info(L"file copy succeeded : %s", target.c_str());
    return S_OK;
  }
  // The copy reports an errno value, which is translated so that the log shows a Win32 error code.
  log_.Error(L"file copy failed : %s, last error : %d", target.c_str(), platform::Win32ErrorFromErrno(failure));
  // The folder's state helps to read the failure: -1 means the folder itself could not be read.
  log_.Error(L"GetFileAttributes : %d (%s)", AttributesOf(folder), folder.c_str());
  ShowCenteredMessageBox(owner, LoadExCopyString(kExCopyStringCopyFailed), LoadExCopyString(kExCopyStringError),
                         MB_OK | MB_ICONERROR);
  return E_FAIL;
}

HRESULT CJovExCopy::Export(HWND owner, IUnknown*, IUnknown*, int markCount, _JOV_UI_STATE_MARKER_INFO* marks) noexcept {
  return platform::GuardResult([&] {
    log_.Info(L"### Copy exporter - still image export");
    std::wstring folder;
    // A share reached with a fixed destination's account stays connected
    // until every file is written.
    ExportShareSession session;
    const HRESULT chosen = ChooseDestFolder(owner, folder, session);
    if (FAILED(chosen)) return chosen;
    if (folder.empty()) return kExCopyPickerCancelled;

    if (const int failure = MakeFolders(folder); failure != 0)
      log_.Warn(L"SHCreateDirectoryEx failed : %d", platform::Win32ErrorFromErrno(failure));
    for (int i = 0; marks && i < markCount; ++i) {
      if (FAILED(CopyStill(owner, marks[i].filePath, folder))) return E_FAIL;
    }
    log_.Info(L"export finished");
    ShowCenteredMessageBox(owner, LoadExCopyString(kExCopyStringCopyCompleted), LoadExCopyString(kExCopyStringConfirm),
                           MB_OK | MB_ICONINFORMATION);
    return S_OK;
  });
}
