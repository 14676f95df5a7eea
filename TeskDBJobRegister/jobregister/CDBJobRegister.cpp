#include "TeskDBJobRegister/jobregister/CDBJobRegister.h"

#include "TeskDBJobRegister/jobinfo/CRegisterJobInfo.h"
#include "TeskDBJobRegister/jobregister/DeferredLog.h"
#include "platform/com/Boundary.h"

HRESULT CDBJobRegister::Create(ITeskDBConnector** connector, std::wstring settingFile) {
  if (!connector) return E_POINTER;
  return platform::GuardResult([&] {
    auto* const object = new CDBJobRegister(std::move(settingFile));
    return object->QueryInterface(IID_ITeskDBConnector, reinterpret_cast<void**>(connector));
  });
}

void* CDBJobRegister::FindFace(REFIID iid) {
  // Each interface base has its own address within the object, so the cast must come before the
  // conversion to void*. IUnknown gets one fixed base, as COM compares objects by that pointer.
  if (iid == IID_IUnknown || iid == IID_ITeskDBJobRegister) return static_cast<ITeskDBJobRegister*>(this);
  if (iid == IID_ITeskDBJobRegister2) return static_cast<ITeskDBJobRegister2*>(this);
  if (iid == IID_ITeskDBJobRegister3) return static_cast<ITeskDBJobRegister3*>(this);
  return CDBConnector::FindFace(iid);
}

HRESULT CDBJobRegister::CreateJobInfo(ITeskDBRegisterJobInfo** job) noexcept { return CRegisterJobInfo::Create(job); }

HRESULT CDBJobRegister::RegisterJob(ITeskDBRegisterJobInfo* job) noexcept {
  INT jobId = -1;
  INT queueId = -1;
  return RegisterJob(job, &jobId, &queueId);
}

HRESULT CDBJobRegister::RegisterJob(ITeskDBRegisterJobInfo* job, INT* jobId, INT* queueId) noexcept {
  if (jobId) *jobId = -1;
  if (queueId) *queueId = -1;
  if (!job || !jobId || !queueId) return E_FAIL;
  return platform::GuardResult([&] {
    const OdbcConnectionHandle connection = Connection();
    DeferredLog log;
    const std::optional<bool> autocommit = OdbcAutocommit(connection);
    if (!connection || !autocommit || !SetOdbcAutocommit(connection, false)) {
      log.Error(L"the job cannot be registered: no connection to the job database");
      log.Flush(HostLogger(), nullptr);
      return E_FAIL;
    }
    INT newJob = -1;
    INT newQueue = -1;
    HRESULT hr = WriteJobRows(connection, OptionalColumnsOf(connection), *job, newJob, newQueue, log);
    if (!EndOdbcTransaction(connection, SUCCEEDED(hr))) {
      const std::wstring diagnostic = FirstOdbcConnectionDiagnostic(connection);
      log.Error(std::wstring(SUCCEEDED(hr) ? L"the job's commit failed: " : L"the job's rollback failed: ") +
                diagnostic);
      // A commit the server did not confirm leaves nothing it owes us.
      // The failed commit is logged and answered whatever the rollback gives.
      if (SUCCEEDED(hr)) (void)EndOdbcTransaction(connection, false);
      hr = E_FAIL;
    }
    if (!SetOdbcAutocommit(connection, *autocommit)) log.Error(L"the connection's commit mode could not be restored");
    if (SUCCEEDED(hr)) {
      *jobId = newJob;
      *queueId = newQueue;
    }
    log.Flush(HostLogger(), JobLogger());
    return hr;
  });
}

JobOptionalColumns CDBJobRegister::OptionalColumnsOf(OdbcConnectionHandle connection) {
  if (columns_ && columnsConnection_ == ConnectionNumber()) return *columns_;
  columns_ = ProbeJobOptionalColumns(connection);
  columnsConnection_ = ConnectionNumber();
  return columns_.value_or(JobOptionalColumns{});
}
