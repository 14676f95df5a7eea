#pragma once
// The player's exchange with the browser's server in client mode: for each
// transfer a fresh exchange file in a dated folder under the product's
// temporary folder, which the server fills (download) or takes (upload) and
// which goes afterwards unless the settings keep temporary files. Folders
// are private to the user and files are written private; sweeping and
// clean-up never follow a link nor leave the key's folder. Exchange files
// hold marks and settings, never a secret.
//
// Threads: the UI thread; the server is called synchronously.

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "JovExporter.h"
#include "JovFilePlayer/services/clipservices/ClipServices.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "ServerApi.h"
#include "common/exporters/JovExporterLoader.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

inline constexpr wchar_t kExchangeKeyInOut[] = L"Plon6_InOut";
inline constexpr wchar_t kExchangeKeyUserMarker[] = L"Plon6_UserMarker";
inline constexpr wchar_t kExchangeKeyMaskPreset[] = L"Plon6_MaskPreset";
inline constexpr wchar_t kExchangeKeyExporter[] = L"Plon6_Exporter";

class CServerSerializeHelper {
 public:
  using Clock = std::function<std::time_t()>;

  // exporters is the frame's list, which outlives the helper. clock gives
  // the time the exchange paths are named after.
  CServerSerializeHelper(
      IJovLogWriter* log, IServerApi* server, IJovPlayerSetting* settings, IJovProductPlayerSetting* product,
      std::shared_ptr<MaskPresetManagerService> maskPresets, const JovExporterList& exporters,
      Clock clock = [] { return std::time(nullptr); });
  virtual ~CServerSerializeHelper();
  CServerSerializeHelper(const CServerSerializeHelper&) = delete;
  CServerSerializeHelper& operator=(const CServerSerializeHelper&) = delete;

  // The open clip's managers, set after each open and let go at its close;
  // the clip transfers skip (S_FALSE) while none is set.
  void SetClip(std::shared_ptr<InOutManagerService> inOut, IJovMarkerManager* markers);
  void ReleaseClip();

  // Does not make the folders.
  HRESULT MakeExchangePath(const std::wstring& key, std::wstring& path);
  // Deletes the dated folders of the key older than a week.
  HRESULT DeleteOldExchangeFolders(const std::wstring& key);

  // S_FALSE: skipped by the settings or the server.
  [[nodiscard]] HRESULT LoadMaskPresetFromWebApi();
  [[nodiscard]] HRESULT SaveMaskPresetToWebApi();
  [[nodiscard]] HRESULT LoadExporterSettingFromWebApi();
  [[nodiscard]] HRESULT SaveExporterSettingToWebApi();
  [[nodiscard]] HRESULT SaveInoutToServerApi();
  [[nodiscard]] HRESULT LoadUserMarkerFromServerApi();
  [[nodiscard]] HRESULT SaveUserMarkerToServerApi();

 private:
  // A step of a clip transfer on its exchange file, and the call the log
  // names when it fails (as an error, or only as information).
  struct ExchangeStep {
    std::function<HRESULT(const wchar_t* path)> run;
    const wchar_t* call;
    bool failureIsError = true;
  };

  bool KeepsTemporaryFiles();
  // Whether a clip transfer goes ahead: on by its setting (the log names the
  // setting's getter when it is off) and with a server.
  bool ClipTransferOn(bool on, const wchar_t* setting);
  // Fills the exchange file, then has it taken: a failed fill leaves the
  // file; after the take, failed or not, the file and the key's empty
  // folders go.
  [[nodiscard]] HRESULT ThroughExchangeFile(const std::wstring& key, const std::wstring& path, const ExchangeStep& fill,
                                            const ExchangeStep& take);
  // Deletes the exchange file and the key's empty folders.
  void CleanUp(const std::wstring& key, const std::wstring& path);
  void RemoveKeyFolders(const std::wstring& key);

  CJovLog log_;
  platform::ComPtr<IServerApi> server_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::shared_ptr<MaskPresetManagerService> maskPresets_;
  const JovExporterList& exporters_;
  std::wstring temporaryFolder_;
  Clock clock_;
  std::shared_ptr<InOutManagerService> inOut_;
  platform::ComPtr<IJovMarkerManager> markers_;
};
