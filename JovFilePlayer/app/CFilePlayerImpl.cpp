/*
 * Opens the player's main frame and shows the options sheet, with the product, log and settings
 * given at construction. OpenPlayer makes the frame through makeFrame_, creates its window,
 * registers it with the application, the platform layer and the server, and then shows it. Up to a
 * successful Create the frame is owned here; afterwards it is on its own.
 */
#include "JovFilePlayer/app/CFilePlayerImpl.h"

#include "JovFilePlayer/app/CJovFilePlayerApp.h"
#include "JovFilePlayer/options/sheet/PlayerOptionsSheet.h"
#include "JovFilePlayer/services/exporterhost/ExporterHost.h"
#include "platform/com/Boundary.h"
#include "platform/ui/MainWindow.h"

CFilePlayerImpl::CFilePlayerImpl(IJovProductPlayerSetting* product, IJovLogWriter* log, IJovPlayerSetting* settings,
                                 FrameMaker makeFrame)
    : product_(product), log_(log), settings_(settings), makeFrame_(std::move(makeFrame)) {}

// The default FrameMaker; one passed to the constructor takes its place.
std::unique_ptr<CMainFrame> CFilePlayerImpl::MakeMainFrame(IJovProductPlayerSetting* product, IJovLogWriter* log,
                                                           IJovPlayerSetting* settings, JovPlayerEndCallback quit,
                                                           void* context, std::wstring commandLine,
                                                           IServerApi* server) {
  return std::make_unique<CMainFrame>(product, log, settings, quit, context, std::move(commandLine), server);
}

HRESULT CFilePlayerImpl::OpenPlayer(JovPlayerEndCallback endCallback, void* context, LPCWSTR commandLine,
                                    IServerApi* serverApi, HWND* frame) noexcept {
  return platform::GuardResult([&]() -> HRESULT {
    // An empty maker counts as a failed one, since calling an empty std::function throws. A null
    // command line becomes an empty text, because a std::wstring cannot be built from a null
    // pointer.
    std::unique_ptr<CMainFrame> made = makeFrame_ ? makeFrame_(product_.Get(), log_.Get(), settings_.Get(), endCallback,
                                                               context, commandLine ? commandLine : L"", serverApi)
                                                  : nullptr;
    if (!made) {
      log_.Error(L"new CMainFrame() returns nullptr");
      return E_FAIL;
    }
    if (!made->Create()) {
      log_.Error(L"CMainFrame::LoadFrame() failed");
      // A frame that was never shown ends without telling the browser.
      made->ForgetQuitCallback();
      made.reset();
      return E_FAIL;
    }
    // Ownership ends here, so nothing below may fail and expect the frame to be deleted. The
    // application holds it in a QPointer, which turns null when the frame is destroyed.
    CMainFrame* shown = made.release();
    TheFilePlayerApp().SetMainWindow(shown);
    const HWND handle = platform::ui::HandleOf(shown);
    platform::ui::SetMainWindow(handle);
    if (frame) *frame = handle;
    // The handle is passed on before show(), which can already deliver events to the frame.
    if (serverApi) serverApi->SetFrameWindow(handle);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return S_OK;
  });
}

HRESULT CFilePlayerImpl::ShowSettings(HWND parent, BOOL disableExporter) noexcept {
  return platform::GuardResult([&] {
    JovExporterModuleList modules;
    JovExporterList exporters;
    // With the flag set both lists stay empty and the sheet opens without exporters.
    if (disableExporter)
      log_.Info(L"diasble exporter flag detected");
    else
      EnumerateExporters(product_.Get(), log_.Get(), modules, exporters);
    std::vector<platform::ComPtr<IJovKBAccelerator>> accelerators;
    ShowPlayerOptionsSheet(parent, product_.Get(), settings_.Get(), log_.Get(), accelerators, nullptr, exporters);
    // Exporters are released before the modules they were enumerated with, so none outlives its
    // module. Keep this order, which is also the reverse of the declarations.
    accelerators.clear();
    exporters.clear();
    modules.clear();
    return S_OK;
  });
}
