/*
 * Takes a still export from the host's call to the progress dialog. The host sets the still type
 * and the destination callback beforehand, and Init has to have loaded the texts and settings.
 * Export then checks the type, gets the player, lets a folder be chosen and packs everything into
 * a StillMarkerRun for CDlgCopyFile. Failures of single markers are shown by the dialog and do not
 * change Export's result.
 */
#include "JovExProxyStill/exporter/CJovExProxyStill.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "JovExEncode/destination/ExportDestFolder.h"
#include "JovExProxyStill/copydialog/CDlgCopyFile.h"
#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/files/FileAccess.h"
#include "common/log/RovaLoggerHelper.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/win/ErrnoResult.h"

namespace {

const GUID kProxyStillExporterId = platform::MakeGuid("189F4810-0BA8-4CA2-BE04-3B1C82A16A94");

}  // namespace

CJovExProxyStill::CJovExProxyStill(IJovProductPlayerSetting* product, IJovLogWriter* log)
    : product_(product), log_(log) {}

// Until this has run, settings_ is null and both description texts are empty, so it comes before
// GetExporterDesc and Export.
HRESULT CJovExProxyStill::Init() {
  localizedName_ = LoadExProxyStillString(kExProxyStillStringName);
  description_ = LoadExProxyStillString(kExProxyStillStringDescription);
  settings_ =
      CreateExSetting(log_.Get(), ExporterSettingPath(product_.Get(), L"JovExProxyStill"), kProxyStillExSetting);
  return settings_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJovExProxyStill::GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept {
  // The two c_str pointers lead into members of this object. They hold as long as it lives and
  // Init is not run again.
  return platform::WriteOut(out, {kProxyStillExporterId, L"ProxyStillExporter", localizedName_.c_str(),
                                  description_.c_str(), JOV_EXPORTER_KIND_STILL});
}

HRESULT CJovExProxyStill::GetIcon(int size, QIcon* out) noexcept {
  if (!out) return E_POINTER;
  // A size other than the two known ones succeeds and leaves *out as it was.
  if (size != JOV_EXPORTER_ICON_SMALL && size != JOV_EXPORTER_ICON_LARGE) return S_OK;
  return platform::GuardResult([&] {
    const int side = size == JOV_EXPORTER_ICON_SMALL ? 16 : 32;
    *out = QIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(side, side));
    return S_OK;
  });
}

// GetIcon hands out a QIcon value that manages its own pixmaps, so nothing is left to free.
HRESULT CJovExProxyStill::ReleaseIcon(QIcon*) noexcept { return S_OK; }

HRESULT CJovExProxyStill::SetStillFileType(int type) noexcept {
  // Stored unchecked; Export decides whether the type can be written.
  stillFileType_ = type;
  return S_OK;
}

HRESULT CJovExProxyStill::SetCallback(IJovFixedDestFolderCallback* callback) noexcept {
  if (fixedDestFolder_.Get() != callback) fixedDestFolder_ = platform::ComPtr<IJovFixedDestFolderCallback>(callback);
  return S_OK;
}

HRESULT CJovExProxyStill::ChooseDestFolder(HWND owner, std::wstring& folder, ExportShareSession& session) {
  // The destination only borrows the settings and the callback for this call. The session belongs
  // to the caller, because a connection made here has to last beyond the choice.
  ExportDestination destination;
  destination.page = owner;
  destination.log = log_;
  destination.settings = settings_.get();
  destination.fixedDestinations = fixedDestFolder_.Get();
  return ChooseStillDestFolder(destination, LoadExProxyStillString(kExProxyStillStringFolderPickerTitle), folder,
                               session);
}

HRESULT CJovExProxyStill::Export(HWND owner, IUnknown*, IUnknown* timelineFiles, int markCount,
                                 _JOV_UI_STATE_MARKER_INFO* marks) noexcept {
  return platform::GuardResult([&] {
    log_.Info(L"### Proxy still exporter - still image export");
    // Checked before the player and the folder, so a refused type never brings up the folder
    // picker.
    const std::optional<StillFileType> type = StillFileTypeOf(stillFileType_);
    if (!type) {
      log_.Error(L"still file type %d cannot be written", stillFileType_);
      ShowCenteredMessageBox(owner, LoadExProxyStillString(kExProxyStillStringFormatUnsupported),
                             LoadExProxyStillString(kExProxyStillStringError), MB_OK | MB_ICONERROR);
      return E_FAIL;
    }
    const auto player = platform::QueryAs<IRovaTimeLineFilePlayer>(timelineFiles);
    if (!player) return E_INVALIDARG;
    std::wstring folder;
    // A share reached with a fixed destination's account stays connected
    // until every file is written.
    ExportShareSession session;
    const HRESULT chosen = ChooseDestFolder(owner, folder, session);
    if (FAILED(chosen)) return chosen;
    // The cancel result is 1, which SUCCEEDED accepts. A caller that must tell a cancel from a
    // finished run has to compare the value.
    if (folder.empty()) return kExProxyStillPickerCancelled;
    // A failure here is only logged and the run still starts; stills that cannot be written are
    // then reported marker by marker.
    if (const int failure = MakeFolders(folder); failure != 0)
      log_.Warn(L"SHCreateDirectoryEx failed : %d", platform::Win32ErrorFromErrno(failure));

    platform::ComPtr<IRovaLogger> engineLogger;
    platform::ComPtr<IRovaImageEncoder> encoder;
    // Without an engine logger no encoder is made either, and the run goes on with a null encoder.
    if (SUCCEEDED(CreateRovaLoggerHelper(log_.Get(), engineLogger.ReleaseAndGetAddressOf())))
      CreateRovaImageEncoder(encoder.ReleaseAndGetAddressOf(), engineLogger.Get());
    StillMarkerRun run;
    run.player = player.Get();
    // The run keeps pointers into the host's array, not copies, so the array must stay in place
    // until DoModal returns. Null marks or a count of 0 gives an empty run.
    for (int i = 0; marks && i < markCount; ++i) run.markers.push_back(&marks[i]);
    run.type = *type;
    run.destFolder = folder;
    run.log = log_;
    run.engineLogger = engineLogger.Get();
    run.encoder = encoder.Get();
    // Locals are destroyed in reverse order: the dialog, which waits for its worker, goes first,
    // and after it the encoder, the logger, the share session and the player that the worker was
    // using.
    CDlgCopyFile dialog(std::move(run));
    dialog.DoModal();
    return S_OK;
  });
}
