#pragma once
// The connection to the job server's database (ITeskDBConnector and the
// accessor faces). Connecting drops any earlier connection first, bounds
// the login and every statement with time-outs, and wipes the password as
// soon as the driver has had it; neither the password nor the connection
// text is ever logged.
//
// Objects handed out (job logger, common settings, catalogue lists) forward
// their references to this object and live until it is destroyed, also
// across a later Connect, which gives them the new connection.
//
// Threads: Connect, CheckDBVersion and Disconnect hold the object's lock;
// the other calls are made by one thread at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TeskDBConnector.h"
#include "TeskDBJobRegister/connector/CatalogEnumerators.h"
#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskDBJobRegister/setting/ConnectSetting.h"
#include "platform/com/ComPtr.h"

class CDBLogger;
class CDBConfigSetting;

class CDBConnector : public ITeskDBConnector, public ITeskDBAccessor, public ITeskDBAccessor2, public ITeskDBAccessor3 {
 public:
  // settingFile is the connection setting file read when Connect has no
  // database or user name: by default "TeskManager.xml" beside the program.
  explicit CDBConnector(std::wstring settingFile = {});
  virtual ~CDBConnector();
  CDBConnector(const CDBConnector&) = delete;
  CDBConnector& operator=(const CDBConnector&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;
  ULONG AddRef() noexcept override;
  ULONG Release() noexcept override;

  HRESULT SetLogWriter(ITeskLogger* logger) noexcept override;
  INT FindInstallFolder() noexcept override;
  HRESULT SetConnectInfo(LPCWSTR host, LPCWSTR database, LPCWSTR user, LPCWSTR password) noexcept override;
  HRESULT Connect(ITeskDBAccessor** accessor) noexcept override;

  HRESULT CheckDBVersion() noexcept override;
  HRESULT GetLogger(ITeskLogger** logger) noexcept override;
  HRESULT GetConfigSetting(ITeskDBConfigSetting** setting) noexcept override;
  HRESULT GetEncoderSettingEnumerator(ITeskDBEncoderSettingEnumerator** presets) noexcept override;
  HRESULT GetPostActionSettingEnumerator(ITeskDBPostActionSettingEnumerator** actions) noexcept override;
  HRESULT GetEncoderGroupSettingEnumerator(ITeskDBEncoderGroupSettingEnumerator** groups) noexcept override;

  // Drops the connection and the objects made over it.
  void Disconnect();

 protected:
  // The face for iid, or null; a derived class adds its own faces.
  virtual void* FindFace(REFIID iid);
  OdbcConnectionHandle Connection() const { return *connection_.HandleLocation(); }
  // Changes with every connection made or dropped, so that what was learnt
  // of one database is not taken for the next.
  std::uint64_t ConnectionNumber() const { return connectionNumber_; }
  ITeskLogger* HostLogger() const { return hostLogger_.Get(); }
  // The job logger of the current connection, or null.
  CDBLogger* JobLogger() const { return jobLogger_.get(); }

 private:
  // Whether the database has the preset group table, asked once.
  [[nodiscard]] bool CheckEncoderGroupTable();
  // Wipes the password in memory.
  void ForgetPassword();
  [[nodiscard]] HRESULT ConnectLocked();
  // Keeps an object made over a connection alive until destruction.
  void Retire(std::shared_ptr<void> object);

  std::atomic<ULONG> references_{0};
  platform::ComPtr<ITeskLogger> hostLogger_;
  std::wstring settingFile_;
  std::optional<std::wstring> installFolder_;
  DBConnectValues values_;
  std::recursive_mutex lock_;
  OdbcConnection connection_;
  std::uint64_t connectionNumber_ = 0;
  std::shared_ptr<CDBLogger> jobLogger_;
  std::shared_ptr<CDBConfigSetting> configSetting_;
  std::shared_ptr<CDBEncoderSettingEnumerator> encoderSettings_;
  std::shared_ptr<CDBPostActionSettingEnumerator> postActions_;
  std::shared_ptr<CDBEncoderGroupSettingEnumerator> encoderGroups_;
  std::optional<bool> hasEncoderGroupTable_;
  std::vector<std::shared_ptr<void>> retired_;
};
