#pragma once
// The copy exporter ("Save to disk"): copies the still files of the chosen
// markers, as they are, into a folder the user picks or a fixed destination
// of the host. It never overwrites (a taken name gets a number), never
// leaves a partial file under a final name, stops at the first failure with
// one message and confirms the end with a message box.
//
// Threads: every call, the copies included, runs on the host's UI thread.

#include <memory>
#include <string>

#include "JovExporter.h"
#include "common/exporters/CExSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ExportShareSession;

// Export's result when the user cancels the folder picker.
inline constexpr HRESULT kExCopyPickerCancelled = 1;

class CJovExCopy final
    : public platform::ComObject<IJovExporter, IJovExporterResource, IJovStillExporter, IJovExporterFixedDestFolder> {
 public:
  CJovExCopy(IJovProductPlayerSetting* product, IJovLogWriter* log);

  // Loads the texts and the settings of "JovExCopy.xml".
  [[nodiscard]] HRESULT Init();

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override;
  HRESULT GetIcon(int size, QIcon* out) noexcept override;
  HRESULT ReleaseIcon(QIcon* icon) noexcept override;
  // Markers with an empty still path fail like any missing file. Answers
  // 0 when every still was copied, kExCopyPickerCancelled, E_FAIL after a
  // message, or the failure of the fixed destination's choice.
  HRESULT Export(HWND owner, IUnknown* hostObject, IUnknown* timelineFiles, int markCount,
                 _JOV_UI_STATE_MARKER_INFO* marks) noexcept override;
  HRESULT SetCallback(IJovFixedDestFolderCallback* callback) noexcept override;

 private:
  // The folder to copy into, empty when the user cancelled the picker.
  [[nodiscard]] HRESULT ChooseDestFolder(HWND owner, std::wstring& folder, ExportShareSession& session);
  // S_OK, or E_FAIL after the message.
  [[nodiscard]] HRESULT CopyStill(HWND owner, const wchar_t* stillPath, const std::wstring& folder);

  const platform::ComPtr<IJovProductPlayerSetting> product_;
  const CJovLog log_;
  std::shared_ptr<CExSetting> settings_;
  std::wstring localizedName_;
  std::wstring description_;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestFolder_;
};
