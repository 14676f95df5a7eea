#pragma once
// The connection to the job server's database and what works over it: the
// schema version test, the job logger, the common settings, the preset
// catalogues and the job registration. The server's factory makes the
// connection object for ITeskDBConnector; every other face is reached from
// it by QueryInterface.
//
// Calling order: SetLogWriter and SetConnectInfo (both optional), Connect,
// then the accessor faces and RegisterJob. Objects handed out by the
// accessors (logger, settings, enumerators) share the connection's
// reference count: holding one keeps the connection alive.
//
// Threads: one thread at a time per connection object; different objects
// at once.

#include "TeskDBConfigSetting.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBPostActionSetting.h"
#include "TeskDBRegisterJobInfo.h"
#include "TeskLogger.h"

struct ITeskDBAccessor;

struct ITeskDBConnector : IUnknown {
  // Keeps logger (null: none) for the connection's messages.
  [[nodiscard]] virtual HRESULT SetLogWriter(ITeskLogger* logger) noexcept = 0;
  // 1 when the job server's installation folder is known, else 0.
  virtual INT FindInstallFolder() noexcept = 0;
  // The values to connect with; a host of "name,port" names the port. The
  // password is kept only until the next Connect.
  [[nodiscard]] virtual HRESULT SetConnectInfo(LPCWSTR host, LPCWSTR database, LPCWSTR user,
                                               LPCWSTR password) noexcept = 0;
  // Connects (after dropping any earlier connection), taking the values of
  // the connection setting file when no database or user name was given.
  // S_OK with the accessor face, or E_FAIL.
  [[nodiscard]] virtual HRESULT Connect(ITeskDBAccessor** accessor) noexcept = 0;

 protected:
  ~ITeskDBConnector() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBConnector, "A9F0FD0A-E1CA-4AF8-858B-263326D8D75B");

// The getters answer E_NOINTERFACE until a Connect succeeded; later calls
// return the object the first call made.
struct ITeskDBAccessor : IUnknown {
  // S_OK when the database schema is version 1.15 or later.
  [[nodiscard]] virtual HRESULT CheckDBVersion() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetLogger(ITeskLogger** logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetConfigSetting(ITeskDBConfigSetting** setting) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetEncoderSettingEnumerator(ITeskDBEncoderSettingEnumerator** presets) noexcept = 0;

 protected:
  ~ITeskDBAccessor() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBAccessor, "CCFE9CC1-827D-494D-B28F-F02BB7817F4F");

struct ITeskDBAccessor2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetPostActionSettingEnumerator(
      ITeskDBPostActionSettingEnumerator** actions) noexcept = 0;

 protected:
  ~ITeskDBAccessor2() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBAccessor2, "A2FE6EDF-CEB5-487F-BE08-595B05AD559E");

// A preset group of the catalogue: its texts stay owned by the group.
struct ITeskDBEncoderGroupSetting : IUnknown {
  [[nodiscard]] virtual HRESULT GetGroupId(INT* id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetComment(LPCWSTR* comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDisplayPriority(INT* priority) noexcept = 0;
  // The group's member presets.
  [[nodiscard]] virtual HRESULT GetEncoderSettingEnumerator(ITeskDBEncoderSettingEnumerator** presets) noexcept = 0;

 protected:
  ~ITeskDBEncoderGroupSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderGroupSetting, "262D517F-E940-4572-B5D6-0354C5C1CE37");

// Get: E_INVALIDARG (out untouched) for an index not below the count, a
// negative one included; else the group with an added reference.
struct ITeskDBEncoderGroupSettingEnumerator : IUnknown {
  virtual INT GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT Get(INT index, ITeskDBEncoderGroupSetting** group) noexcept = 0;

 protected:
  ~ITeskDBEncoderGroupSettingEnumerator() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderGroupSettingEnumerator, "67BF4857-C173-4B77-951F-1275CB11934B");

// Answered only when the database has the preset group table.
struct ITeskDBAccessor3 : IUnknown {
  [[nodiscard]] virtual HRESULT GetEncoderGroupSettingEnumerator(
      ITeskDBEncoderGroupSettingEnumerator** groups) noexcept = 0;

 protected:
  ~ITeskDBAccessor3() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBAccessor3, "C06D35D0-1A0C-44CC-8921-9526CA1994CC");

// Registration writes a job and its queue entry in one transaction: after
// a failure nothing of the job is in the database.
struct ITeskDBJobRegister : IUnknown {
  [[nodiscard]] virtual HRESULT CreateJobInfo(ITeskDBRegisterJobInfo** job) noexcept = 0;
  [[nodiscard]] virtual HRESULT RegisterJob(ITeskDBRegisterJobInfo* job) noexcept = 0;

 protected:
  ~ITeskDBJobRegister() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBJobRegister, "3D992199-3933-476C-96C4-5D65BA1E2949");

struct ITeskDBJobRegister2 : IUnknown {
  [[nodiscard]] virtual HRESULT RegisterJob(ITeskDBRegisterJobInfo* job) noexcept = 0;

 protected:
  ~ITeskDBJobRegister2() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBJobRegister2, "C8AE5184-1442-4292-AC64-3AE6CD47ED25");

// S_OK with the job's and its queue entry's ids; E_FAIL with both −1.
struct ITeskDBJobRegister3 : IUnknown {
  [[nodiscard]] virtual HRESULT RegisterJob(ITeskDBRegisterJobInfo* job, INT* jobId, INT* queueId) noexcept = 0;

 protected:
  ~ITeskDBJobRegister3() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBJobRegister3, "2BE09E6D-CAAF-4A87-932D-8CD0B94E1111");
