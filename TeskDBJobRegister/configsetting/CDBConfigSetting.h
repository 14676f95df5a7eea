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

  HRESULT SetMaxErrorRetryCount(INT count) override;
  HRESULT GetMaxErrorRetryCount(INT* count) override;
  HRESULT SetMaxEncodeProcessCount(INT count) override;
  HRESULT GetMaxEncodeProcessCount(INT* count) override;
  HRESULT SetUseSurveillanceMail(BOOL use) override;
  HRESULT GetUseSurveillanceMail(BOOL* use) override;
  HRESULT SetFileReaderType(BOOL type) override;
  HRESULT GetFileReaderType(BOOL* type) override;
  HRESULT SetEncodeProcessPriority(INT priority) override;
  HRESULT GetEncodeProcessPriority(INT* priority) override;
  HRESULT SetEncodeFileOverwriteRule(INT rule) override;
  HRESULT GetEncodeFileOverwriteRule(INT* rule) override;
  HRESULT SetDeleteFileWhenErrorOccurred(INT remove) override;
  HRESULT GetDeleteFileWhenErrorOccurred(INT* remove) override;
  HRESULT SetRetryOnDecodeError(BOOL retry) override;
  HRESULT GetRetryOnDecodeError(BOOL* retry) override;
  HRESULT SetAllowIndexModeOnOpeningFile(BOOL allow) override;
  HRESULT GetAllowIndexModeOnOpeningFile(BOOL* allow) override;
  HRESULT SetFileReaderType2(INT type) override;
  HRESULT GetFileReaderType2(INT* type) override;
  HRESULT SetCpuUsageLimitation(INT percent) override;
  HRESULT GetCpuUsageLimitation(INT* percent) override;
  HRESULT SetUseNativeApiInFileReader(BOOL use) override;
  HRESULT GetUseNativeApiInFileReader(BOOL* use) override;
  HRESULT SetMaxFileReaderCacheCount(INT count) override;
  HRESULT GetMaxFileReaderCacheCount(INT* count) override;
  HRESULT SetUseTimestampsForFramePosition(BOOL use) override;
  HRESULT GetUseTimestampsForFramePosition(BOOL* use) override;
  HRESULT SetUseSuitableNetworkConnections(BOOL use) override;
  HRESULT GetUseSuitableNetworkConnections(BOOL* use) override;

 private:
  // Stores the key's clamp of value; E_FAIL unless a row was written.
  [[nodiscard]] HRESULT WriteSetting(const CommonSettingKey& key, INT value);
  // The key's default, or its rule over the stored value; E_INVALIDARG for
  // a null out.
  [[nodiscard]] HRESULT ReadSetting(const CommonSettingKey& key, INT* value);

  IUnknown* owner_;
  const OdbcConnectionHandle* connection_;
};
