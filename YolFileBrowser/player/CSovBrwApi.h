#pragma once
// The browser's server interface for the in-process player: one object per
// player start, for one clip. In/out points and user markers cross through
// exchange files; the mask-preset, exporter-setting and usage-log calls,
// which concern data the browser does not keep, answer fixed values. The
// comment interface is offered only when the product's player feature 48
// is on. UI thread only; only the reference count is atomic.

#include <memory>

#include "JovLogWriter.h"
#include "ServerApi.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CSovBrwApi final : public platform::ComObject<IServerApi, IServerApiMedicalInfoMask, IServerApiClipComment> {
 public:
  // E_OUTOFMEMORY or E_FAIL when the object cannot be made.
  [[nodiscard]] static HRESULT Init(IServerApi** api, std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                                    IYolProductBrowserSetting* product, IYolClipInfo* clip);

  CSovBrwApi(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log, IYolProductBrowserSetting* product,
             IYolClipInfo* clip);
  ~CSovBrwApi() override;

  // Sets out to null for every interface it does not give.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT SetFrameWindow(HWND frame) noexcept override;
  HRESULT Reserved1(void* value) noexcept override;
  HRESULT Reserved2(IUnknown* first, IUnknown* second, INT mode) noexcept override;
  HRESULT NotifyStartupOpenDone() noexcept override;
  HRESULT SetContentParser(IUnknown* parser) noexcept override;
  HRESULT WritePlayStartLog() noexcept override;
  HRESULT WritePlayEndLog() noexcept override;
  HRESULT WriteEncodeStartLog(std::int32_t channelCount, const std::int32_t* channelIndexes,
                              RECORD_LOG_ID* record) noexcept override;
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID* record, std::int32_t result) noexcept override;
  HRESULT GetUserRoles(INT* first, INT* second, INT* third) noexcept override;
  HRESULT DownloadInout(LPCWSTR path) noexcept override;
  HRESULT UploadInout(LPCWSTR path) noexcept override;
  HRESULT DownloadUserMarker(LPCWSTR path) noexcept override;
  HRESULT UploadUserMarker(LPCWSTR path) noexcept override;
  HRESULT DownloadMaskPreset(LPCWSTR path) noexcept override;
  BOOL IsMaskPresetUploadUsed() noexcept override;
  HRESULT UploadMaskPreset(LPCWSTR path) noexcept override;
  HRESULT DownloadExporterSetting(LPCWSTR path, LPCWSTR exporterId) noexcept override;
  BOOL IsExporterSettingUploadUsed() noexcept override;
  HRESULT UploadExporterSetting(LPCWSTR path, LPCWSTR exporterId) noexcept override;
  HRESULT GetStillFolderPath(LPCWSTR defaultFolder, std::wstring* folder) noexcept override;

  BOOL IsMedicalInfoMaskUsed() noexcept override;
  BOOL IsMedicalInfoMasked(INT column) noexcept override;

  HRESULT GetClipComment(std::wstring* comment) noexcept override;
  HRESULT SetClipComment(LPCWSTR comment) noexcept override;

 private:
  bool IsPlayerFeatureEnabled(INT id) noexcept;
  // Makes the folder the exchange file at path goes into.
  [[nodiscard]] HRESULT PrepareExchangeFolder(LPCWSTR path);

  std::shared_ptr<CBrowserSetting> settings_;
  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  platform::ComPtr<IYolClipInfo> clip_;
};
