#pragma once
// The job server's common settings over a database connection. It has no
// reference count of its own: AddRef and Release are its owner's (the
// connection), which destroys it when it disconnects.

#include "TeskDBConfigSetting.h"
#include "TeskDBJobRegister/odbc/Odbc.h"

struct CommonSettingKey;

class CDBConfigSetting final : public ITeskDBConfigSetting,
                               public ITeskDBConfigSetting2,
                               public ITeskDBConfigSetting3,
                               public ITeskDBConfigSetting4,
                               public ITeskDBConfigSetting5,
                               public ITeskDBConfigSetting6,
                               public ITeskDBConfigSetting7,
                               public ITeskDBConfigSetting8,
                               public ITeskDBConfigSetting9,
                               public ITeskDBConfigSetting10 {
 public:
  // connection is where the owner keeps its connection handle, read at each
  // call.
  CDBConfigSetting(IUnknown* owner, const OdbcConnectionHandle* connection) : owner_(owner), connection_(connection) {}
  virtual ~CDBConfigSetting() = default;
  CDBConfigSetting(const CDBConfigSetting&) = delete;
  CDBConfigSetting& operator=(const CDBConfigSetting&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;
  ULONG AddRef() noexcept override { return owner_->AddRef(); }
  ULONG Release() noexcept override { return owner_->Release(); }

  HRESULT SetMaxErrorRetryCount(INT count) noexcept override;
  HRESULT GetMaxErrorRetryCount(INT* count) noexcept override;
  HRESULT SetMaxEncodeProcessCount(INT count) noexcept override;
  HRESULT GetMaxEncodeProcessCount(INT* count) noexcept override;
  HRESULT SetUseSurveillanceMail(BOOL use) noexcept override;
  HRESULT GetUseSurveillanceMail(BOOL* use) noexcept override;
  HRESULT SetFileReaderType(BOOL type) noexcept override;
  HRESULT GetFileReaderType(BOOL* type) noexcept override;
  HRESULT SetEncodeProcessPriority(INT priority) noexcept override;
  HRESULT GetEncodeProcessPriority(INT* priority) noexcept override;
  HRESULT SetEncodeFileOverwriteRule(INT rule) noexcept override;
  HRESULT GetEncodeFileOverwriteRule(INT* rule) noexcept override;
  HRESULT SetDeleteFileWhenErrorOccurred(INT remove) noexcept override;
  HRESULT GetDeleteFileWhenErrorOccurred(INT* remove) noexcept override;
  HRESULT SetRetryOnDecodeError(BOOL retry) noexcept override;
  HRESULT GetRetryOnDecodeError(BOOL* retry) noexcept override;
  HRESULT SetAllowIndexModeOnOpeningFile(BOOL allow) noexcept override;
  HRESULT GetAllowIndexModeOnOpeningFile(BOOL* allow) noexcept override;
  HRESULT SetFileReaderType2(INT type) noexcept override;
  HRESULT GetFileReaderType2(INT* type) noexcept override;
  HRESULT SetCpuUsageLimitation(INT percent) noexcept override;
  HRESULT GetCpuUsageLimitation(INT* percent) noexcept override;
  HRESULT SetUseNativeApiInFileReader(BOOL use) noexcept override;
  HRESULT GetUseNativeApiInFileReader(BOOL* use) noexcept override;
  HRESULT SetMaxFileReaderCacheCount(INT count) noexcept override;
  HRESULT GetMaxFileReaderCacheCount(INT* count) noexcept override;
  HRESULT SetUseTimestampsForFramePosition(BOOL use) noexcept override;
  HRESULT GetUseTimestampsForFramePosition(BOOL* use) noexcept override;
  HRESULT SetUseSuitableNetworkConnections(BOOL use) noexcept override;
  HRESULT GetUseSuitableNetworkConnections(BOOL* use) noexcept override;

 private:
  // Stores the key's clamp of value; E_FAIL unless a row was written.
  [[nodiscard]] HRESULT WriteSetting(const CommonSettingKey& key, INT value) noexcept;
  // The key's default, or its rule over the stored value; E_INVALIDARG for
  // a null out.
  [[nodiscard]] HRESULT ReadSetting(const CommonSettingKey& key, INT* value) noexcept;

  IUnknown* owner_;
  const OdbcConnectionHandle* connection_;
};
