#pragma once
// The job server's common settings, one row of its t_common_setting each,
// read and written through a database connection. Setters clamp what they
// store and fail (E_FAIL) when the row was not written; getters always
// answer S_OK, with the setting's default when its row is missing or
// unreadable. The object lives while its connection is connected; its
// AddRef and Release are the connection's.
//
// Threads: no lock; every call runs its own statement on the connection.

#include "platform/com/Unknown.h"

struct ITeskDBConfigSetting : IUnknown {
  [[nodiscard]] virtual HRESULT SetMaxErrorRetryCount(INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMaxErrorRetryCount(INT* count) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMaxEncodeProcessCount(INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMaxEncodeProcessCount(INT* count) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseSurveillanceMail(BOOL use) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUseSurveillanceMail(BOOL* use) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting, "29657225-DBF0-4A13-83EF-F3978B8502C9");

// The file reader type as on or off; ITeskDBConfigSetting7 gives the same
// setting as a number.
struct ITeskDBConfigSetting2 : IUnknown {
  [[nodiscard]] virtual HRESULT SetFileReaderType(BOOL type) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFileReaderType(BOOL* type) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting2() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting2, "7B7B519D-C65C-42ED-984D-60BA2D95CE0E");

struct ITeskDBConfigSetting3 : IUnknown {
  [[nodiscard]] virtual HRESULT SetEncodeProcessPriority(INT priority) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetEncodeProcessPriority(INT* priority) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting3() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting3, "D1B94DF9-9F1D-40BC-9250-2253E6EED645");

struct ITeskDBConfigSetting4 : IUnknown {
  [[nodiscard]] virtual HRESULT SetEncodeFileOverwriteRule(INT rule) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetEncodeFileOverwriteRule(INT* rule) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDeleteFileWhenErrorOccurred(INT remove) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDeleteFileWhenErrorOccurred(INT* remove) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting4() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting4, "F7246FE3-D15F-4FB3-85F1-E222364E274B");

struct ITeskDBConfigSetting5 : IUnknown {
  [[nodiscard]] virtual HRESULT SetRetryOnDecodeError(BOOL retry) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetRetryOnDecodeError(BOOL* retry) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting5() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting5, "9932D271-96B3-4DE4-B3A2-84004A665F74");

struct ITeskDBConfigSetting6 : IUnknown {
  [[nodiscard]] virtual HRESULT SetAllowIndexModeOnOpeningFile(BOOL allow) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAllowIndexModeOnOpeningFile(BOOL* allow) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting6() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting6, "EEE7625D-A387-4F4E-A8FD-C342CFA59F14");

struct ITeskDBConfigSetting7 : IUnknown {
  [[nodiscard]] virtual HRESULT SetFileReaderType2(INT type) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFileReaderType2(INT* type) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting7() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting7, "BD142BDD-5079-4BCD-98FD-9FE4C31BED21");

struct ITeskDBConfigSetting8 : IUnknown {
  [[nodiscard]] virtual HRESULT SetCpuUsageLimitation(INT percent) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCpuUsageLimitation(INT* percent) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseNativeApiInFileReader(BOOL use) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUseNativeApiInFileReader(BOOL* use) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMaxFileReaderCacheCount(INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMaxFileReaderCacheCount(INT* count) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting8() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting8, "8E3241B7-25D6-4B54-984B-A1BCCEAEBF02");

struct ITeskDBConfigSetting9 : IUnknown {
  [[nodiscard]] virtual HRESULT SetUseTimestampsForFramePosition(BOOL use) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUseTimestampsForFramePosition(BOOL* use) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting9() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting9, "310853F6-FBBD-4482-8226-C3B687BB35A9");

struct ITeskDBConfigSetting10 : IUnknown {
  [[nodiscard]] virtual HRESULT SetUseSuitableNetworkConnections(BOOL use) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUseSuitableNetworkConnections(BOOL* use) noexcept = 0;

 protected:
  ~ITeskDBConfigSetting10() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConfigSetting10, "BCDB31E0-94D1-4E3D-B900-FAA3074F9856");
