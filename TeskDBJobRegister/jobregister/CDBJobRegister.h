#pragma once
// The connection object the server hands out: the connection with the job
// registration faces. A registration is one transaction with a checked
// commit: after a failure nothing of the job is in the database. Its
// messages go to the host logger, and its errors also as job log rows, once
// the transaction has ended, so that the rows telling of a failure stay.
//
// The optional columns of later schemas are probed at the first
// registration over a connection and kept for the connection's life.
//
// Threads: as the connection; one registration at a time per object.

#include <optional>

#include "TeskDBJobRegister/connector/CDBConnector.h"
#include "TeskDBJobRegister/jobregister/JobRowWriter.h"

class CDBJobRegister final : public CDBConnector,
                             public ITeskDBJobRegister,
                             public ITeskDBJobRegister2,
                             public ITeskDBJobRegister3 {
 public:
  using CDBConnector::CDBConnector;

  // A new connection object through its ITeskDBConnector face; E_NOINTERFACE
  // when it cannot be made. settingFile as for CDBConnector.
  [[nodiscard]] static HRESULT Create(ITeskDBConnector** connector, std::wstring settingFile = {});

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return CDBConnector::QueryInterface(iid, out); }
  ULONG AddRef() noexcept override { return CDBConnector::AddRef(); }
  ULONG Release() noexcept override { return CDBConnector::Release(); }

  HRESULT CreateJobInfo(ITeskDBRegisterJobInfo** job) noexcept override;
  HRESULT RegisterJob(ITeskDBRegisterJobInfo* job) noexcept override;
  HRESULT RegisterJob(ITeskDBRegisterJobInfo* job, INT* jobId, INT* queueId) noexcept override;

 protected:
  void* FindFace(REFIID iid) override;

 private:
  JobOptionalColumns OptionalColumnsOf(OdbcConnectionHandle connection);

  std::optional<JobOptionalColumns> columns_;
  std::uint64_t columnsConnection_ = 0;
};
