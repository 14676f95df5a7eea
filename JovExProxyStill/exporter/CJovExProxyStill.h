#pragma once
// The proxy-still exporter ("Create still images from original videos"):
// re-creates the stills of the chosen markers from the original recordings
// behind the player's proxies, in the player's still format, into a folder
// the user picks or a fixed destination of the host. A still format the
// still-image writer cannot write is refused before anything is done.
//
// Threads: every call on the host's UI thread; Export returns once its
// progress dialog and worker have ended.

#include <memory>
#include <string>

#include "JovExProxyStill/stilltypes/StillFileTypes.h"
#include "JovExporter.h"
#include "common/exporters/CExSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ExportShareSession;

// Export's result when the user cancels the folder picker.
inline constexpr HRESULT kExProxyStillPickerCancelled = 1;

class CJovExProxyStill final : public platform::ComObject<IJovExporter, IJovExporterResource, IJovStillExporter,
                                                          IJovStillExporter2, IJovExporterFixedDestFolder> {
 public:
  CJovExProxyStill(IJovProductPlayerSetting* product, IJovLogWriter* log);

  // Loads the texts and the settings of "JovExProxyStill.xml".
  [[nodiscard]] HRESULT Init();

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override;
  HRESULT GetIcon(int size, QIcon* out) noexcept override;
  HRESULT ReleaseIcon(QIcon* icon) noexcept override;
  // timelineFiles is the host's IRovaTimeLineFilePlayer. 0 once the dialog
  // has run, kExProxyStillPickerCancelled, E_FAIL after the refusal of the
  // still format, or the failure of the fixed destination's choice.
  HRESULT Export(HWND owner, IUnknown* hostObject, IUnknown* timelineFiles, int markCount,
                 _JOV_UI_STATE_MARKER_INFO* marks) noexcept override;
  HRESULT SetStillFileType(int type) noexcept override;
  HRESULT SetCallback(IJovFixedDestFolderCallback* callback) noexcept override;

 private:
  // The folder to write into, empty when the user cancelled the picker.
  [[nodiscard]] HRESULT ChooseDestFolder(HWND owner, std::wstring& folder, ExportShareSession& session);

  const platform::ComPtr<IJovProductPlayerSetting> product_;
  const CJovLog log_;
  std::shared_ptr<CExSetting> settings_;
  std::wstring localizedName_;
  std::wstring description_;
  int stillFileType_ = kDefaultStillFileType;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestFolder_;
};
