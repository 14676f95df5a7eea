#pragma once
// Writes the rows of one job and its queue entry over an open transaction:
// the job, each source with its filter, composites and thumbnails, the post
// actions, network connections, content-server registration, relational
// files, and last the queue entry. The caller commits or rolls back.

#include <optional>

#include "TeskDBJobRegister/jobregister/DeferredLog.h"
#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskDBRegisterJobInfo.h"

// The optional columns of later schemas that the database has.
struct JobOptionalColumns {
  bool registrationAddress = false;  // t_job.registration_from_addr
  bool compositeTiming = false;      // t_composite.timing
  bool sourceCrop = false;           // t_source_filter.use_crop
};

// The columns the connection's database has; nothing when a probe failed
// (a failed probe counts as a missing column for the registration at hand).
std::optional<JobOptionalColumns> ProbeJobOptionalColumns(OdbcConnectionHandle connection);

// S_OK with both ids written; E_FAIL at the first step that fails (the
// reason in log), after which the transaction must be rolled back. A job
// may be any implementation of the description's interfaces.
[[nodiscard]] HRESULT WriteJobRows(OdbcConnectionHandle connection, const JobOptionalColumns& columns,
                                   ITeskDBRegisterJobInfo& job, INT& jobId, INT& queueId, DeferredLog& log);
