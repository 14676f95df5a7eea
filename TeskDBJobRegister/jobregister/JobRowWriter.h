#pragma once
// Writes the rows of one job and its queue entry over an open transaction:
// the job, each source with its filter, composites and thumbnails, the post
// actions, network connections, content-server registration, relational
// files, and last the queue entry. The caller commits or rolls back.

#include "TeskDBJobRegister/jobregister/DeferredLog.h"
#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskDBRegisterJobInfo.h"

// S_OK with both ids written; E_FAIL at the first step that fails (the
// reason in log), after which the transaction must be rolled back. A job
// may be any implementation of the description's interfaces.
HRESULT WriteJobRows(OdbcConnectionHandle connection, ITeskDBRegisterJobInfo& job, INT& jobId, INT& queueId,
                     DeferredLog& log);
