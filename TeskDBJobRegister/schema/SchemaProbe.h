#pragma once
// Whether the job database has a table or a column. The job server's
// schema grew over several versions; its readers and writers ask for the
// parts that came later instead of trusting a version number. Names are
// bound as data and compared as the server stores them (PostgreSQL folds
// unquoted names to lower case).
//
// Threads: the caller's; one statement at a time on the connection.

#include <optional>

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskLogger.h"

// exists is 1 when the table has the column (whether or not it allows
// NULL), else 0, and is set to 0 first in every case. S_OK, also when the
// probe failed (its driver message goes to logger at the error level);
// E_FAIL only when no statement can be made on the connection.
[[nodiscard]] HRESULT IsColumnExist(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table,
                                    const wchar_t* column, INT* exists);
// The same for a table.
[[nodiscard]] HRESULT IsTableExist(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table,
                                   INT* exists);

// Whether the table has the column, or nothing when the probe failed.
std::optional<bool> ProbeColumn(OdbcConnectionHandle connection, const wchar_t* table, const wchar_t* column);
