#include "TeskDBJobRegister/connector/CDBConnector.h"

#include <string.h>

#include "TeskDBJobRegister/configsetting/CDBConfigSetting.h"
#include "TeskDBJobRegister/connector/ConnectText.h"
#include "TeskDBJobRegister/connector/InstallFolder.h"
#include "TeskDBJobRegister/logger/CDBLogger.h"
#include "TeskDBJobRegister/postaction/PostActionQuery.h"
#include "TeskDBJobRegister/presetcatalogue/EncoderGroupQuery.h"
#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

// How long a login may take before the driver gives up.
constexpr std::uint32_t kLoginTimeoutSeconds = 15;

// The oldest schema this library writes.
constexpr int kRequiredMajor = 1;
constexpr int kRequiredMinor = 15;

// The overwrite has to come before clear(), which sets the size to 0 but leaves the characters in
// the buffer. A plain memset could be optimised away, as the memory is not read again;
// explicit_bzero is not. The count is in bytes: with a 4-byte wchar_t, 8 characters make 32.
void Wipe(std::wstring& text) {
  explicit_bzero(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

// The handed-out object for iid: made on first use, then kept.
template <typename Object, typename Face, typename... Args>
HRESULT HandOut(std::shared_ptr<Object>& held, Face** out, Args&&... args) {
  if (!out) return E_POINTER;
  return platform::GuardResult([&] {
    // The member owns the object; the caller's reference is counted on the connector and would not
    // keep the object alive by itself.
    if (!held) held = std::make_shared<Object>(std::forward<Args>(args)...);
    return held->QueryInterface(platform::IidOf<Face>(), reinterpret_cast<void**>(out));
  });
}

}  // namespace

CDBConnector::CDBConnector(std::wstring settingFile)
    : settingFile_(settingFile.empty() ? platform::WideFromPath(platform::ProgramFolder() / kConnectSettingFileName)
                                       : std::move(settingFile)) {}

// Disconnect only moves objects to retired_; they are freed after this body, together with the
// other members.
CDBConnector::~CDBConnector() {
  Disconnect();
  ForgetPassword();
}

HRESULT CDBConnector::QueryInterface(REFIID iid, void** out) noexcept try {
  if (!out) return E_POINTER;
  void* const face = FindFace(iid);
  *out = face;
  if (!face) return E_NOINTERFACE;
  AddRef();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Each base has its own address inside the object, so the cast to the exact interface must happen
// before the pointer becomes void*. IUnknown always goes through ITeskDBConnector, since COM
// compares that pointer to tell whether two faces are one object. ITeskDBAccessor3 is offered only
// if the database has the group table, so a caller learns of group support from QueryInterface.
void* CDBConnector::FindFace(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_ITeskDBConnector) return static_cast<ITeskDBConnector*>(this);
  if (iid == IID_ITeskDBAccessor) return static_cast<ITeskDBAccessor*>(this);
  if (iid == IID_ITeskDBAccessor2) return static_cast<ITeskDBAccessor2*>(this);
  if (iid == IID_ITeskDBAccessor3 && CheckEncoderGroupTable()) return static_cast<ITeskDBAccessor3*>(this);
  return nullptr;
}

ULONG CDBConnector::AddRef() noexcept { return ++references_; }

ULONG CDBConnector::Release() noexcept {
  const ULONG remaining = --references_;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT CDBConnector::SetLogWriter(ITeskLogger* logger) noexcept {
  hostLogger_ = platform::ComPtr<ITeskLogger>(logger);
  return S_OK;
}

INT CDBConnector::FindInstallFolder() noexcept {
  return platform::GuardResult([&] {
           if (!installFolder_) installFolder_ = FindJobServerInstallFolder(hostLogger_.Get());
           return installFolder_ ? S_OK : S_FALSE;
         }) == S_OK
             ? 1
             : 0;
}

HRESULT CDBConnector::SetConnectInfo(LPCWSTR host, LPCWSTR database, LPCWSTR user, LPCWSTR password) noexcept {
  if (!host || !database || !user || !password) return E_INVALIDARG;
  return platform::GuardResult([&] {
    ForgetPassword();
    values_.host = host;
    values_.databaseName = database;
    values_.userName = user;
    values_.password = password;
    return S_OK;
  });
}

void CDBConnector::ForgetPassword() { Wipe(values_.password); }

HRESULT CDBConnector::Connect(ITeskDBAccessor** accessor) noexcept try {
  if (!accessor) return E_POINTER;
  *accessor = nullptr;
  ITeskLogger* const log = hostLogger_.Get();
  if (log) log->InfoLog(L"CDBConnector::Connect()");
  const std::lock_guard held(lock_);
  const HRESULT hr = platform::GuardResult([&] { return ConnectLocked(); });
  ForgetPassword();
  if (FAILED(hr)) return hr;
  return QueryInterface(IID_ITeskDBAccessor, reinterpret_cast<void**>(accessor));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBConnector::ConnectLocked() {
  ITeskLogger* const log = hostLogger_.Get();
  Disconnect();
  // One missing name is enough to read the file, and its values then replace the whole record,
  // host included. If the load fails, values_ stays as it was and the same test below ends the
  // attempt.
  if (values_.databaseName.empty() || values_.userName.empty()) {
    DBConnectValues loaded;
    if (SUCCEEDED(LoadConnectSettingFile(log, settingFile_, loaded))) {
      ForgetPassword();
      values_ = std::move(loaded);
    }
    // Reached after a failed load too, when the record was not moved into values_ and may be
    // partly filled.
    Wipe(loaded.password);
  }
  if (values_.databaseName.empty() || values_.userName.empty()) return E_FAIL;

  if (log) log->InfoLog(L"start DB connection");
  switch (connection_.Allocate()) {
    case OdbcConnection::Setup::Ready:
      break;
    case OdbcConnection::Setup::NoEnvironment:
      if (log) log->ErrorLog(L"SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_hEnv) failed.");
      return E_FAIL;
    case OdbcConnection::Setup::NoVersion:
      if (log)
        log->ErrorLog(
            L"SQLSetEnvAttr(m_hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<void*>(SQL_OV_ODBC3), 0) failed.");
      return E_FAIL;
    case OdbcConnection::Setup::NoConnection:
      if (log) log->ErrorLog(L"SQLAllocHandle(SQL_HANDLE_DBC, m_hEnv, &m_hDbc) failed.");
      return E_FAIL;
  }

  std::vector<std::wstring> drivers;
  const bool listEnded = connection_.ListDrivers(drivers);
  const std::optional<ChosenDriver> driver = ChooseDriver(drivers, listEnded, log);
  if (!driver) return E_FAIL;
  // MARS lets several statements be open at once on one SQL Server connection. The driver takes
  // this attribute only before the login, so it must stay ahead of Connect, as must the login
  // time-out below.
  if (driver->dialect == SqlDialect::SqlServer && !connection_.EnableMultipleActiveResultSets()) {
    if (log)
      log->ErrorLog(
          L"SQLSetConnectAttr(m_hDbc, SQL_COPT_SS_MARS_ENABLED, reinterpret_cast<void*>(SQL_MARS_ENABLED_YES), "
          L"SQL_IS_UINTEGER) failed.");
    return E_FAIL;
  }
  if (!connection_.SetTimeouts(kLoginTimeoutSeconds)) {
    if (log) log->ErrorLog(L"the driver takes no login time-out");
    return E_FAIL;
  }

  bool connected = false;
  // The second attempt names the dialect's default port. With PostgreSQL and the host "db1,5433",
  // the first text has Port=5433 and the second Port=5432; with SQL Server the second adds
  // PORT=1433.
  for (const bool secondAttempt : {false, true}) {
    std::wstring text = ConnectText(*driver, values_, secondAttempt);
    std::wstring failure;
    connected = connection_.Connect(text, failure);
    // The text holds the password, so it is wiped after each attempt, before the result is looked
    // at.
    Wipe(text);
    if (connected) break;
    if (log) log->ErrorLog(L"DB connection failed. msg = %s", failure.c_str());
  }
  if (!connected) {
    connection_.Close();
    return E_FAIL;
  }
  if (log) log->InfoLog(L"DB connection succeeded");
  // Set only once the login has succeeded, since the getters test it. The logger gets the location
  // of the handle, not its value, and so follows the connector to a later connection.
  jobLogger_ = std::make_shared<CDBLogger>(static_cast<ITeskDBConnector*>(this), connection_.HandleLocation(), log);
  return S_OK;
}

// A shared_ptr<void> still destroys the object as its real type, so one list can hold objects of
// unrelated classes.
void CDBConnector::Retire(std::shared_ptr<void> object) {
  if (object) retired_.push_back(std::move(object));
}

void CDBConnector::Disconnect() {
  const std::lock_guard held(lock_);
  // A caller may still hold what was handed out; it stays valid and reaches
  // whichever connection the object has then.
  Retire(std::move(jobLogger_));
  Retire(std::move(configSetting_));
  Retire(std::move(encoderSettings_));
  Retire(std::move(postActions_));
  jobLogger_.reset();
  configSetting_.reset();
  encoderSettings_.reset();
  postActions_.reset();
  connection_.Close();
  ++connectionNumber_;
}

HRESULT CDBConnector::CheckDBVersion() noexcept try {
  const std::lock_guard held(lock_);
  ITeskLogger* const log = hostLogger_.Get();
  if (!Connection()) {
    if (log) log->ErrorLog(L"DB not connected");
    return E_FAIL;
  }
  return platform::GuardResult([&] {
    OdbcStatement statement = AllocateOdbcStatement(Connection());
    if (!statement) return E_FAIL;
    std::optional<std::int32_t> version[3];
    if (!PrepareOdbcStatement(statement.get(), L"SELECT major, minor, revision FROM t_version") ||
        !ExecuteOdbcStatement(statement.get()) || FetchOdbcIntegers(statement.get(), version, 3) != OdbcFetch::Row ||
        !version[0] || !version[1] || !version[2]) {
      const std::wstring diagnostic = FirstOdbcDiagnostic(statement.get());
      if (log && !diagnostic.empty()) log->ErrorLog(L"%s", diagnostic.c_str());
      return E_FAIL;
    }
    const int major = *version[0];
    const int minor = *version[1];
    if (log) log->InfoLog(L"DB version %d.%d.%d", major, minor, *version[2]);
    if (major > kRequiredMajor || (major == kRequiredMajor && minor >= kRequiredMinor)) {
      if (log) log->InfoLog(L"DB version check OK");
      return S_OK;
    }
    if (log) log->ErrorLog(L"DB require version, %d.%d.0 or later", kRequiredMajor, kRequiredMinor);
    return E_FAIL;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

bool CDBConnector::CheckEncoderGroupTable() {
  if (!hasEncoderGroupTable_) {
    INT exists = 0;
    (void)IsTableExist(hostLogger_.Get(), Connection(), L"t_encoder_group", &exists);  // a failed probe leaves it 0
    hasEncoderGroupTable_ = exists != 0;
  }
  return *hasEncoderGroupTable_;
}

HRESULT CDBConnector::GetLogger(ITeskLogger** logger) noexcept {
  if (!logger) return E_POINTER;
  if (!jobLogger_) return E_NOINTERFACE;
  return jobLogger_->QueryInterface(IID_ITeskLogger, reinterpret_cast<void**>(logger));
}

HRESULT CDBConnector::GetConfigSetting(ITeskDBConfigSetting** setting) noexcept try {
  if (!jobLogger_) return E_NOINTERFACE;
  return HandOut(configSetting_, setting, static_cast<ITeskDBAccessor*>(this), connection_.HandleLocation());
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBConnector::GetEncoderSettingEnumerator(ITeskDBEncoderSettingEnumerator** presets) noexcept try {
  const std::lock_guard held(lock_);
  if (!jobLogger_) return E_NOINTERFACE;
  if (!presets) return E_POINTER;
  return platform::GuardResult([&] {
    // Read once: the list is the database's presets when first asked.
    if (!encoderSettings_) {
      PresetList read;
      QueryEncoderSettingList(jobLogger_.get(), Connection(), read);
      encoderSettings_ =
          std::make_shared<CDBEncoderSettingEnumerator>(static_cast<ITeskDBAccessor*>(this), std::move(read));
    }
    return encoderSettings_->QueryInterface(platform::IidOf<ITeskDBEncoderSettingEnumerator>(),
                                            reinterpret_cast<void**>(presets));
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBConnector::GetPostActionSettingEnumerator(ITeskDBPostActionSettingEnumerator** actions) noexcept try {
  const std::lock_guard held(lock_);
  if (!jobLogger_) return E_NOINTERFACE;
  if (!actions) return E_POINTER;
  return platform::GuardResult([&] {
    // Read once: the list is the database's post actions when first asked.
    if (!postActions_) {
      PostActionList read;
      QueryPostActionSettingList(jobLogger_.get(), Connection(), read);
      postActions_ =
          std::make_shared<CDBPostActionSettingEnumerator>(static_cast<ITeskDBAccessor*>(this), std::move(read));
    }
    return postActions_->QueryInterface(platform::IidOf<ITeskDBPostActionSettingEnumerator>(),
                                        reinterpret_cast<void**>(actions));
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBConnector::GetEncoderGroupSettingEnumerator(ITeskDBEncoderGroupSettingEnumerator** groups) noexcept try {
  const std::lock_guard held(lock_);
  if (!jobLogger_) return E_NOINTERFACE;
  if (!groups) return E_POINTER;
  return platform::GuardResult([&] {
    // Read once, with members of a preset list of their own, so that a group
    // member is never the same object as an item of the preset list.
    if (!encoderGroups_) {
      PresetList presets;
      QueryEncoderSettingList(jobLogger_.get(), Connection(), presets);
      EncoderGroupList read;
      // The groups read before a failure are the list; the failure is logged.
      (void)QueryEncoderGroupSetting(jobLogger_.get(), Connection(), read, presets);
      encoderGroups_ =
          std::make_shared<CDBEncoderGroupSettingEnumerator>(static_cast<ITeskDBAccessor*>(this), std::move(read));
    }
    return encoderGroups_->QueryInterface(platform::IidOf<ITeskDBEncoderGroupSettingEnumerator>(),
                                          reinterpret_cast<void**>(groups));
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}
